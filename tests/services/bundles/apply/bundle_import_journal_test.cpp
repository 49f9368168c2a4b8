/*
 * Resolves bundle imports that a crash cut short and checks what is left on the disk. Each test
 * first notes an import folder in the preferences, then puts files into place and, where it needs
 * them, takes, and has the noted folders resolved. A file that a stored take names stays, the
 * other files of an import's own folder go, and a noted folder elsewhere is left alone. The note
 * is dropped in each of these cases, so a second resolve finds nothing.
 */
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "support/state/test_install.h"
#include "support/waiting.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

/// An import folder as a crash left it: what the records name, and what was extracted besides.
struct CutShortImport {
    explicit CutShortImport(test::TestInstall& install)
        : install(install), folder(install.supportPath(u"recordings/import_1"_s)) {
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns from its function
        // and cannot be used in a constructor.
        EXPECT_TRUE(await(noteBundleImportStarted(install.preferences(), folder)));
    }

    // The name is relative to the import folder. Until adopt() stores a take with the returned
    // path, no record names the file.
    QString file(const QString& name) {
        return test::makeFile(QDir(folder).filePath(name), "audio");
    }
    void adopt(const QString& take, const QString& path) {
        TranslationRecording record = test::makeTake(take, u"passage-1"_s, u"p1"_s);
        record.filePath = path;
        install.addTake(record);
    }
    // True means that an import was thrown away; false means that it was finished quietly or that
    // nothing was noted.
    bool resolve() {
        return await(resolveUnfinishedBundleImports(install.state(), install.preferences()));
    }

    // Held by reference, so each test declares its install before this object.
    test::TestInstall& install;
    QString folder;
};

TEST(UnfinishedBundleImports, FinishAnImportWhoseRecordsAreStoredQuietly) {
    test::TestInstall install;
    CutShortImport import(install);
    const QString adopted = import.file(u"audio/rec_a_canonical.m4a"_s);
    const QString extracted = import.file(u"audio/rec_a.m4a"_s);
    const QString picture = import.file(u"comment_images/c1.png"_s);
    import.adopt(u"rec_a"_s, adopted);
    install.settle();

    EXPECT_FALSE(import.resolve()) << "nothing to tell";
    EXPECT_TRUE(QFileInfo::exists(adopted));
    EXPECT_FALSE(QFileInfo::exists(extracted));
    // c1.png was the only file in comment_images, so sweeping it empties that folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(picture).path())) << "a folder left empty goes";
    EXPECT_TRUE(unfinishedBundleImports(install.preferences()).isEmpty());
}

TEST(UnfinishedBundleImports, DeleteEverythingOfAnImportThatStoredNothing) {
    test::TestInstall install;
    CutShortImport import(install);
    import.file(u"audio/rec_a.m4a"_s);
    import.file(u"key_terms/t1_translation.m4a"_s);

    // No take was stored, so no record names either file and the import folder itself goes too.
    EXPECT_TRUE(import.resolve());
    EXPECT_FALSE(QFileInfo::exists(import.folder));
    EXPECT_FALSE(import.resolve()) << "resolved once";
}

TEST(UnfinishedBundleImports, TouchNothingOutsideTheSupportFolder) {
    test::TestInstall install;
    // The folder's last part is import_1, as in a real import, so its name alone cannot decide
    // whether it may be swept.
    const QString outside = test::makeFile(install.outsidePath(u"import_1/rec.m4a"_s), "audio");
    ASSERT_TRUE(await(noteBundleImportStarted(install.preferences(), QFileInfo(outside).path())));

    EXPECT_FALSE(await(resolveUnfinishedBundleImports(install.state(), install.preferences())));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(unfinishedBundleImports(install.preferences()).isEmpty());
}

// A damaged or hand-edited note may name any folder of the support folder: only one that an
// import extracts into is swept.
TEST(UnfinishedBundleImports, SweepNoFolderButAnImportsOwn) {
    test::TestInstall install;
    const QString away = install.outsidePath(u"away"_s);
    const QString linked = install.supportPath(u"recordings/import_2"_s);
    ASSERT_TRUE(QDir().mkpath(away));
    // Only the parent is made: QFile::link() fails when something already has the link's name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
    ASSERT_TRUE(QFile::link(away, linked));
    // The third folder climbs out of recordings: import_1/../../project_key_term_drafts ends
    // beside recordings, although the text begins like an import's path. The fifth has an import's
    // name and place, but sweeping through the link would delete the file in the folder it leads
    // to.
    const struct {
        const char* what;
        QString folder;
        QString file;
    } cases[] = {
        {"installed content", install.supportPath(u"content_bundles/pub"_s),
         install.supportPath(u"content_bundles/pub/eng/manifest.json"_s)},
        {"an unsaved recording", install.supportPath(u"recordings/session_1"_s),
         install.supportPath(u"recordings/session_1/segment_1.m4a"_s)},
        {"a way up", install.supportPath(u"recordings/import_1/../../project_key_term_drafts"_s),
         install.supportPath(u"project_key_term_drafts/d.json"_s)},
        {"every recording", install.supportPath(u"recordings"_s),
         install.supportPath(u"recordings/session_3/segment_1.m4a"_s)},
        {"a link", linked, away + u"/thesis.odt"_s},
    };
    // The cases share one install, and each must drop its note before the next adds its own.
    for (const auto& [what, folder, file] : cases) {
        test::makeFile(file, "mine");
        ASSERT_TRUE(await(noteBundleImportStarted(install.preferences(), folder))) << what;

        EXPECT_FALSE(await(resolveUnfinishedBundleImports(install.state(), install.preferences())))
            << what;
        EXPECT_TRUE(QFileInfo::exists(file)) << what;
        EXPECT_TRUE(unfinishedBundleImports(install.preferences()).isEmpty()) << what;
    }
}

TEST(UnfinishedBundleImports, AreNotedUntilTheyEnd) {
    test::TestInstall install;
    PreferenceStore& preferences = install.preferences();
    ASSERT_TRUE(await(noteBundleImportStarted(preferences, u"/a"_s)));
    ASSERT_TRUE(await(noteBundleImportStarted(preferences, u"/b"_s)));
    EXPECT_EQ(unfinishedBundleImports(preferences), (QStringList{u"/a"_s, u"/b"_s}));
    // Not awaited, yet the next line already expects /a to be gone while /b keeps its note.
    noteBundleImportEnded(preferences, u"/a"_s);
    EXPECT_EQ(unfinishedBundleImports(preferences), QStringList{u"/b"_s});
    noteBundleImportEnded(preferences, u"/b"_s);
    install.settle();
    // Ending the last import removes the key altogether, where an empty list would still leave it
    // there.
    EXPECT_FALSE(preferences.containsKey(bundleImportJournalKey));
}

} // namespace
} // namespace orvel
