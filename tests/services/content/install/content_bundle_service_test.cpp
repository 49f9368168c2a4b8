/*
 * Runs ContentBundleService on a temporary profile: archives are written outside it and imported,
 * and the outcome is read from the bundle tree, lastImportError, the generation counter and the
 * recorded audio migrations. The tests install, refuse, replace, list and delete bundles, also
 * among links, leftovers of interrupted swaps and folders named with blanks. The fixture makes its
 * service on first use and keeps it for the test, so errors, flags and counts carry over from call
 * to call. Two tests that depend on file permissions are disabled here and started by name in a
 * child process.
 */
#include "content_bundle_fixture.h"
#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/busy_pool.h"
#include "support/child_test.h"
#include "support/content/test_archive.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/qt_texts.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::ArchiveEntry;
using test::ContentBundleInstall;
using test::guideManifest;
using test::manifest;

TEST_F(ContentBundleInstall, LaysTheBundleOutByItsManifest) {
    // The entry with a backslash must end up in an audio folder and not as a file with a backslash
    // in its name. The entry that ends in a slash is a folder without content.
    const auto result = install({{u"manifest.json"_s, guideManifest},
                                 {u"book.json"_s, "{}"},
                                 {u"audio\\step1.mp3"_s, "mp3"},
                                 {u"images/"_s},
                                 {u"images/a.png"_s, "png"}});
    ASSERT_TRUE(result);
    // The result names the publisher in lower case, as the folder does, while the manifest on disk
    // keeps the "Qv" it came with.
    EXPECT_EQ(*result, (ContentBundleImportResult{.path = guide(),
                                                  .publisher = u"qv"_s,
                                                  .languageCode = u"eng"_s,
                                                  .bookNumber = 40,
                                                  .version = u"2.1.0"_s}));
    EXPECT_EQ(result->catalogId(), u"qv-eng-40"_s);
    EXPECT_EQ(readFile(guide() + u"/manifest.json"_s), guideManifest);
    EXPECT_EQ(readFile(guide() + u"/audio/step1.mp3"_s), "mp3");
    EXPECT_EQ(readFile(guide() + u"/images/a.png"_s), "png");
    // This file lies in the support folder, next to the bundle tree and not in it.
    EXPECT_TRUE(QFile::exists(profile.supportPath(u".nomedia"_s)));
    EXPECT_EQ(listFolder(bundles() + u"/qv/eng"_s).size(), 1) << "no staging or parking left";
    EXPECT_EQ(storage.contentBundlesDiskGeneration(), 1);
    // One migration, run on the finished folder. No older copy existed to compare with, and the
    // fixture records an absent root as an empty string.
    EXPECT_EQ(migrations, (QList<std::pair<QString, QString>>{{guide(), {}}}));
}

// A bundle of gigabytes is read, extracted and synced beside the pool that painting waits for.
TEST_F(ContentBundleInstall, InstallsWhileTheSharedPoolIsBusy) {
    // The archive is written before the pool is taken, so only the import has to manage without
    // it.
    const QString zip =
        test::writeArchive(profile.outsidePath(u"bundle.zip"_s),
                           {{u"manifest.json"_s, guideManifest}, {u"audio/step1.mp3"_s, "mp3"}});
    // Occupies the pool until the end of the test. An import that queued its work there would have
    // to wait for a thread that does not come free.
    const test::BusyPool busy;
    EXPECT_TRUE(test::await(service().importContentBundle(zip)));
    EXPECT_EQ(readFile(guide() + u"/audio/step1.mp3"_s), "mp3");
}

TEST_F(ContentBundleInstall, ReadsALargeManifestWhileTheWindowGoesOn) {
    // A few kilobytes of archive may inflate to a manifest of megabytes, which take many frames
    // to read and to free.
    QByteArray padding = "[0";
    // Each round adds two bytes, so the array grows to about three megabytes of text that
    // compresses very well.
    for (int index = 0; index < 1'500'000; ++index) {
        padding += ",0";
    }
    const QString zip = test::writeArchive(
        profile.outsidePath(u"bundle.zip"_s),
        {{u"manifest.json"_s,
          manifest(uR"("publisher":"Qv","languageCode":"eng","bookNumber":40,"padding":)"_s +
                   QString::fromLatin1(padding + ']'))},
         {u"book.json"_s, "{}"}});
    // Started after the archive is written, so the cost of building the test data is not measured
    // as a pause.
    test::WindowBeat beat;
    const auto result = test::await(service().importContentBundle(zip));
    beat.stop();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->path, guide());
    // The bound is a share of the whole time and not a fixed number, so it holds on slow and fast
    // machines alike. If the import takes 400 ms, no single pause may reach 200 ms.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 2) << "of " << beat.elapsed() << " ms";
}

TEST_F(ContentBundleInstall, ReadsBookAndVersionAsTheRulesSay) {
    // Each case gives the manifest fields, the folder expected and the version expected. An absent
    // book and one that is no number both mean book 0, and an absent version means 1.0.0.
    const std::tuple<QString, QString, QString> cases[] = {
        {uR"("bookNumber":"40")"_s, u"qv/eng/40"_s, u"1.0.0"_s},
        {uR"("version":"3")"_s, u"qv/eng/0"_s, u"3"_s},
        {uR"("bookNumber":"forty","version":"3")"_s, u"qv/eng/0"_s, u"3"_s},
    };
    for (const auto& [fields, folder, version] : cases) {
        const auto result =
            install({{u"manifest.json"_s,
                      manifest(uR"("publisher":"QV","languageCode":"eng",)"_s + fields)},
                     {u"a.txt"_s}});
        ASSERT_TRUE(result) << qPrintable(fields);
        // "QV" becomes the folder qv. The second and third case share book 0, so the third install
        // also replaces the second.
        EXPECT_EQ(result->path, bundles() + u'/' + folder);
        EXPECT_EQ(result->version, version);
    }
}

TEST_F(ContentBundleInstall, KeepsEveryEntryInsideTheBundle) {
    // Only the manifest that was read for the terms and the folder goes in at the top.
    const auto result = install({{u"manifest.json"_s, guideManifest},
                                 {u"../escape.txt"_s, "out"},
                                 {u"/etc/absolute.txt"_s, "out"},
                                 {u"C:/drive.txt"_s, "out"},
                                 {u"notes/../../climb.txt"_s, "out"},
                                 {u"notes/./inner/../kept.txt"_s, "kept"},
                                 {u"./manifest.json"_s, manifest(uR"("publisher":"other")"_s)},
                                 {u"lessons/manifest.json"_s, "nested"}});
    // Entries that lead out of the bundle are passed over and do not fail the import. A path with
    // dots is judged by where it ends: notes/./inner/../kept.txt stays inside as notes/kept.txt,
    // while notes/../../climb.txt climbs one level above the bundle.
    ASSERT_TRUE(result);
    // The entry ./manifest.json leads to the same place as the real manifest. Were it written, the
    // installed manifest would name another publisher than the one that chose the folder.
    EXPECT_EQ(readFile(guide() + u"/manifest.json"_s), guideManifest);
    EXPECT_EQ(readFile(guide() + u"/lessons/manifest.json"_s), "nested");
    EXPECT_EQ(readFile(guide() + u"/notes/kept.txt"_s), "kept");
    QStringList written;
    for (const QFileInfo& file : listFolder(guide())) {
        written.append(file.fileName());
    }
    written.sort();
    // Neither an etc nor a C: folder may appear, so absolute paths are not remade as paths inside
    // the bundle.
    EXPECT_EQ(written, (QStringList{u"lessons"_s, u"manifest.json"_s, u"notes"_s}));
    // An empty name gives the folder in which the archive itself was written.
    EXPECT_EQ(listFolder(profile.outsidePath(u""_s)).size(), 1) << "only the zip outside";
    EXPECT_FALSE(QFile::exists(profile.supportPath(u"content_bundles/qv/escape.txt"_s)));
}

TEST_F(ContentBundleInstall, RefusesWhatItCannotPlaceAndWritesNothing) {
    // Each case must fail as a whole. The link entry differs from the paths that lead outside in
    // the test before: it is not passed over, it ends the import. The case that needs the terms
    // has to stay last, because the end of the test installs it again.
    const std::pair<QList<ArchiveEntry>, ContentBundleImportError> cases[] = {
        {{{u"sub/manifest.json"_s, guideManifest}}, ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s, "[1]"}}, ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s, "{"}}, ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s, manifest(uR"("publisher":5)"_s)}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s, manifest(uR"("publisher":"..","languageCode":"eng")"_s)}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s, manifest(uR"("publisher":"qv","languageCode":"e/n")"_s)}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s, guideManifest}, {u"link"_s, "/etc/passwd", true}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s,
           manifest(
               uR"("publisher":"qv","languageCode":"eng","bookNumber":18446744073709551616)"_s)}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s,
           manifest(uR"("publisher":"qv","languageCode":"eng","bookNumber":0.5)"_s)}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s,
           manifest(
               uR"("publisher":"qv","languageCode":"eng","bookNumber":-9223372036854775808)"_s)}},
         ContentBundleImportError::corrupt},
        {{{u"manifest.json"_s,
           manifest(uR"("publisher":"qv","languageCode":"eng","usageRestriction":"appOnly")"_s)},
          {u"a.txt"_s}},
         ContentBundleImportError::termsRequired},
    };
    for (const auto& [entries, error] : cases) {
        EXPECT_EQ(install(entries), std::nullopt);
        EXPECT_EQ(service().lastImportError(), error) << qPrintable(entries.first().name);
        // The tree's root must not exist after any case, so every refusal comes before the first
        // folder is made, or takes back what was made.
        EXPECT_FALSE(QFile::exists(bundles()));
    }
    const QString notZip = test::makeFile(profile.outsidePath(u"plain.zip"_s), "not a zip");
    EXPECT_EQ(test::await(service().importContentBundle(notZip)), std::nullopt);
    EXPECT_EQ(service().lastImportError(), ContentBundleImportError::corrupt);

    // The service asks the fixture's callback at the time of an import, so the service that
    // refused this archive accepts it once the flag has changed.
    termsAccepted = true;
    EXPECT_TRUE(install(std::end(cases)[-1].first));
    // A successful import clears the error that the plain file left behind.
    EXPECT_EQ(service().lastImportError(), std::nullopt);
}

/// The warnings of the installer's log, kept while it lives.
class InstallerWarnings {
public:
    // Qt has one message handler for the whole process. The one in place is kept so that it can be
    // put back, and the list starts empty because it outlives every instance.
    InstallerWarnings() : _previous(qInstallMessageHandler(&keep)) { lines().clear(); }
    // Instances must end in the reverse order of their creation, or an older handler would be put
    // back too early.
    ~InstallerWarnings() { qInstallMessageHandler(_previous); }
    // A copy would put the handler back a second time.
    InstallerWarnings(const InstallerWarnings&) = delete;
    InstallerWarnings& operator=(const InstallerWarnings&) = delete;

    // The list is static because the handler is a plain function pointer and has no object to
    // write to.
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Warnings of this one category are kept. Every other message is dropped while the object
        // lives and is not passed on to the previous handler.
        if (type == QtWarningMsg && qstrcmp(context.category, "orvel.content.bundles") == 0) {
            lines().append(message);
        }
    }

    QtMessageHandler _previous;
};

TEST_F(ContentBundleInstall, LogsDamageOnlyInAFileThatIsAContentBundle) {
    // A sharing bundle is tried as a content bundle first; its manifest is no damaged one.
    const QByteArray sharingManifest = R"({"version":2,"bundleType":"refine","author":"a"})";
    // The flag says whether a warning is due. The first two manifests name no contentType, so they
    // do not claim to be content bundles. The helper adds the study_guide type to the other two,
    // and their faults are worth a warning.
    const std::pair<QByteArray, bool> cases[] = {
        {sharingManifest, false},
        {"{}", false},
        {manifest(uR"("publisher":5)"_s), true},
        {manifest(uR"("publisher":"qv","languageCode":"eng","version":2)"_s), true},
    };
    for (const auto& [content, logged] : cases) {
        // A new object for each case, so a warning from one case cannot count for the next.
        const InstallerWarnings warnings;
        EXPECT_EQ(install({{u"manifest.json"_s, content}}), std::nullopt);
        EXPECT_EQ(service().lastImportError(), ContentBundleImportError::corrupt);
        EXPECT_EQ(!InstallerWarnings::lines().isEmpty(), logged) << content.constData();
    }
}

TEST_F(ContentBundleInstall, RefusesALinkOnTheWayAndTouchesNothingOutside) {
    // Each level of the tree links to a folder outside that looks like what it stands for.
    const QString outside = profile.outsidePath(u"elsewhere"_s);
    // Each pair holds the place of the link and the rest of the path to book 40. With the link at
    // qv, the path bundles/qv/eng/40/manifest.json leads to eng/40/manifest.json in the outside
    // folder, so a service that followed it would find a complete guide there.
    const std::pair<QString, QString> levels[] = {
        {u"qv"_s, u"eng/40/"_s}, {u"qv/eng"_s, u"40/"_s}, {u"qv/eng/40"_s, {}}};
    for (const auto& [link, inside] : levels) {
        deleteTreeQuietly(bundles());
        deleteTreeQuietly(outside);
        test::makeFile(outside + u'/' + inside + u"manifest.json"_s, guideManifest);
        test::makeFile(outside + u'/' + inside + u"keep/keep.txt"_s, "keep");
        // Makes the parents of the link but not its own place, which has to be free for the link
        // to be created.
        ensureFolder(QFileInfo(bundles() + u'/' + link).path());
        ASSERT_TRUE(QFile::link(outside, bundles() + u'/' + link));
        // Snapshot and counter are taken once the trap is laid, so that they show what the service
        // does and not the set-up.
        const auto before = test::folderSnapshot(outside);
        const qint64 generation = storage.contentBundlesDiskGeneration();

        EXPECT_EQ(install({{u"manifest.json"_s, guideManifest}, {u"book.json"_s, "{}"}}),
                  std::nullopt)
            << qPrintable(link);
        EXPECT_EQ(service().lastImportError(), ContentBundleImportError::unsafeFolder);
        // This archive carries a file that also exists outside, so following the link would
        // overwrite it with "new".
        EXPECT_EQ(
            install({{u"manifest.json"_s,
                      manifest(uR"("publisher":"qv","languageCode":"eng","bookNumber":40)"_s)},
                     {u"keep/keep.txt"_s, "new"}}),
            std::nullopt);
        // A lookup answers that there is no bundle, while a deletion throws, so the caller does
        // not take a refusal for a finished deletion.
        EXPECT_EQ(service().getContentPath(u"qv"_s, u"eng"_s, 40), std::nullopt);
        EXPECT_THROW(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 40)),
                     ContentFolderLinkError);
        EXPECT_EQ(test::folderSnapshot(outside), before) << qPrintable(link);
        EXPECT_EQ(storage.contentBundlesDiskGeneration(), generation);
    }
    // A first bundle of a language or a book under a publisher that is a link goes nowhere either.
    deleteTreeQuietly(bundles());
    ensureFolder(bundles());
    ASSERT_TRUE(QFile::link(outside, bundles() + u"/qv"_s));
    // The outside folder still holds the files of the last round, which lie at its top. It has no
    // eng folder, so an install that followed the link would have to create one.
    const auto before = test::folderSnapshot(outside);
    // One bundle needs a new language folder and the other a new book folder, both beyond the
    // link.
    for (const QString& fields : {uR"("languageCode":"spa","bookNumber":1)"_s,
                                  uR"("languageCode":"eng","bookNumber":41)"_s}) {
        EXPECT_EQ(install({{u"manifest.json"_s, manifest(uR"("publisher":"qv",)"_s + fields)},
                           {u"a.txt"_s}}),
                  std::nullopt);
        EXPECT_EQ(service().lastImportError(), ContentBundleImportError::unsafeFolder);
    }
    EXPECT_EQ(test::folderSnapshot(outside), before);
}

TEST_F(ContentBundleInstall, RefusesAnArchiveBeyondTheBoundsAtOnce) {
    QList<ArchiveEntry> huge{{u"manifest.json"_s, guideManifest}, {u"a.bin"_s}, {u"b.bin"_s}};
    const QString hugeZip = test::writeArchive(profile.outsidePath(u"huge.zip"_s), huge);
    // Two entries that would inflate to 3 GiB each.
    test::declareEntrySize(hugeZip, u"a.bin"_s, 3u << 30);
    // 3u << 30 is 3,221,225,472, which still fits in 32 unsigned bits. The two sizes together make
    // 6 GiB, which does not, so they have to be added in a wider type.
    test::declareEntrySize(hugeZip, u"b.bin"_s, 3u << 30);
    QList<ArchiveEntry> many{{u"manifest.json"_s, guideManifest}};
    // With the manifest this makes 70,001 entries, more than the 65,535 that the count field of a
    // plain zip can hold.
    for (int index = 0; index < 70'000; ++index) {
        many.append({u"f/%1"_s.arg(index)});
    }
    const QString manyZip = test::writeArchive(profile.outsidePath(u"many.zip"_s), many);

    // Inflating or listing every entry took half a minute. The refusal takes well under a second
    // in the optimised build; the bound leaves room for the sanitizers on shared cores.
    constexpr std::chrono::milliseconds refusalBound = std::chrono::seconds(10);
    for (const QString& zip : {hugeZip, manyZip}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(test::await(service().importContentBundle(zip)), std::nullopt);
        EXPECT_LT(clock.elapsed(), refusalBound.count()) << qPrintable(zip);
        // Both archives get the same error, one for its declared size and the other for its number
        // of entries.
        EXPECT_EQ(service().lastImportError(), ContentBundleImportError::tooLarge);
        EXPECT_FALSE(QFile::exists(bundles())) << "not even an empty publisher folder";
    }
}

TEST_F(ContentBundleInstall, RefusesAnEntryThatInflatesPastItsSizeAndLeavesNoFolders) {
    // The entry a.bin declares 10 bytes and inflates to 100,000, so the fault shows only during
    // extraction, after folders have been made.
    const QString zip = forgedBundle();
    EXPECT_EQ(test::await(service().importContentBundle(zip)), std::nullopt);
    EXPECT_EQ(service().lastImportError(), ContentBundleImportError::corrupt);
    // Unlike the refusals by manifest, this one happens once writing has begun, so the folders
    // made for it have to be removed again.
    EXPECT_TRUE(listFolder(bundles()).isEmpty()) << "no publisher or language folder left";

    // A disk without room for what the archive declares is refused before it is written to.
    ensureFolder(bundles());
    const auto free = volumeFreeBytes(bundles());
    ASSERT_TRUE(free);
    // One GiB more than is free leaves a margin: space that other programs release between the two
    // calls hardly turns the refusal into a pass.
    EXPECT_THROW(requireRoomForContent(bundles(), *free + (qint64(1) << 30)), FileError);
    // EXPECT_THROW above checks the type alone, so the call is made again to classify the
    // exception itself.
    try {
        requireRoomForContent(bundles(), *free + (qint64(1) << 30));
    } catch (const FileError& error) {
        EXPECT_EQ(classifyContentBundleFileFailure(error), ContentBundleImportError::diskFull);
    }
}

TEST_F(ContentBundleInstall, LeavesTheInstalledCopyWhenAReplacementFails) {
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"old.txt"_s, "old"}}));
    // "a" is written as a file, so "a/b" cannot be.
    EXPECT_EQ(install({{u"manifest.json"_s, guideManifest}, {u"a"_s}, {u"a/b"_s}}), std::nullopt);
    // The archive is readable and the disk is not full, so this failure of writing has no error of
    // its own.
    EXPECT_EQ(service().lastImportError(), ContentBundleImportError::unknown);
    // The new files went to a staging folder first, so the installed copy was not touched when the
    // extraction broke off.
    EXPECT_EQ(readFile(guide() + u"/old.txt"_s), "old");
    EXPECT_EQ(listFolder(bundles() + u"/qv/eng"_s).size(), 1);

    // The first install recorded a migration of its own, which would spoil the comparison below.
    migrations.clear();
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"new.txt"_s, "new"}}));
    EXPECT_FALSE(QFile::exists(guide() + u"/old.txt"_s));
    EXPECT_TRUE(QFile::exists(guide() + u"/new.txt"_s));
    // The new copy's audio is first measured against the installed one.
    EXPECT_EQ(migrations, (QList<std::pair<QString, QString>>{
                              {guide() + u".orvel-extracting"_s, guide()}, {guide(), {}}}));

    // A swap that was cut short after the old copy was parked: the next import puts it back
    // first, so that its audio is measured too.
    ASSERT_TRUE(QDir().rename(guide(), guide() + u".orvel-replacing"_s));
    migrations.clear();
    // Read after the rename, which went past the service and so did not count.
    const qint64 generation = storage.contentBundlesDiskGeneration();
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"newer.txt"_s, "newer"}}));
    // Had the parked copy not been put back first, the first migration would be the one for the
    // finished folder with an empty root, as for a new bundle.
    EXPECT_EQ(migrations.value(0), std::pair(guide() + u".orvel-extracting"_s, guide()));
    // The counter rises twice, once when the parked copy returns and once when the new copy goes
    // in.
    EXPECT_EQ(storage.contentBundlesDiskGeneration(), generation + 2) << "restored, committed";
    EXPECT_EQ(listFolder(bundles() + u"/qv/eng"_s).size(), 1);
}

TEST_F(ContentBundleInstall, InstallsOneBundleTwiceAtOnceAsOneWholeCopy) {
    // Two copies of the guide, each with many files, so that their installs overlap.
    const QByteArray newer =
        manifest(uR"("publisher":"Qv","languageCode":"eng","bookNumber":40,"version":"3")"_s);
    // Each copy keeps its 40 files in a folder of its own name, so a mixture of the two would show
    // at once.
    QList<ArchiveEntry> first{{u"manifest.json"_s, guideManifest}};
    QList<ArchiveEntry> second{{u"manifest.json"_s, newer}};
    for (int file = 0; file < 40; ++file) {
        first.append({u"first/%1.bin"_s.arg(file), QByteArray(20'000, 'a')});
        second.append({u"second/%1.bin"_s.arg(file), QByteArray(20'000, 'b')});
    }
    // A second service shares the profile and the storage state but none of the first one's
    // members, so whatever keeps the installs apart cannot live in a single service. It is given
    // no audio migration and has to work without one.
    ContentBundleService other({.preferences = profile.preferences(),
                                .folders = profile.folders(),
                                .storage = storage,
                                .termsAccepted = [] { return false; }});
    // Both imports are started before either is awaited, otherwise the second would begin only
    // after the first had ended.
    auto firstInstall = service().importContentBundle(
        test::writeArchive(profile.outsidePath(u"first.zip"_s), first));
    auto secondInstall =
        other.importContentBundle(test::writeArchive(profile.outsidePath(u"second.zip"_s), second));
    EXPECT_TRUE(test::await(std::move(firstInstall)));
    EXPECT_TRUE(test::await(std::move(secondInstall)));

    // The manifest and the files of one copy, all of them, whichever went in last.
    QStringList names;
    for (const QFileInfo& entry : listFolder(guide())) {
        names.append(entry.fileName());
    }
    // Two names are expected: the manifest and one folder. Files of both copies would make three.
    ASSERT_EQ(names.size(), 2) << qPrintable(names.join(u' '));
    ASSERT_TRUE(names.removeOne(u"manifest.json"_s)) << qPrintable(names.join(u' '));
    EXPECT_EQ(listFolder(guide() + u'/' + names.first()).size(), 40);
    // The manifest must belong to the files beside it, since either copy may win.
    EXPECT_EQ(readFile(guide() + u"/manifest.json"_s),
              names.first() == u"first"_s ? guideManifest : newer);
    EXPECT_EQ(listFolder(bundles() + u"/qv/eng"_s).size(), 1) << "no staging folder is left";
}

TEST_F(ContentBundleInstall, TellsAFullDiskFromOtherFailures) {
    // The text of the message decides, since the exceptions below carry no error code. The samples
    // cover several wordings, with a path in front or without one, and a refused permission as the
    // counterexample.
    const std::pair<QString, ContentBundleImportError> cases[] = {
        {u"/a: No space left on device"_s, ContentBundleImportError::diskFull},
        {u"There is not enough space on the disk."_s, ContentBundleImportError::diskFull},
        {u"Disk full"_s, ContentBundleImportError::diskFull},
        {u"C:/a.mp3: The disk is full."_s, ContentBundleImportError::diskFull},
        {u"/a/b.mp3: The disk did not take all the data"_s, ContentBundleImportError::diskFull},
        {u"/a: Permission denied"_s, ContentBundleImportError::unknown},
    };
    for (const auto& [message, error] : cases) {
        EXPECT_EQ(classifyContentBundleFileFailure(std::runtime_error(message.toStdString())),
                  error);
    }
    // The system words its failures in the language of the window.
    const test::QtTextsIn french(u"fr"_s);
    // The French texts stay in force until the end of the test, so the message and its
    // classification use the same language.
    const std::string full = ("/a: " + test::diskFullMessage()).toStdString();
    EXPECT_EQ(classifyContentBundleFileFailure(std::runtime_error(full)),
              ContentBundleImportError::diskFull)
        << full;
}

TEST_F(ContentBundleInstall, DeletesABundleAndTheFoldersItEmptied) {
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"a.txt"_s}}));
    ASSERT_TRUE(install({{u"manifest.json"_s,
                          manifest(uR"("publisher":"qv","languageCode":"eng","bookNumber":41)"_s)},
                         {u"a.txt"_s}}));
    // Taken after both installs, so the later checks count the deletions alone.
    const qint64 generation = storage.contentBundlesDiskGeneration();
    // The lookup puts the publisher into lower case as the install did.
    EXPECT_EQ(service().getContentPath(u"QV"_s, u"eng"_s, 40), guide());

    EXPECT_TRUE(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 40)));
    EXPECT_FALSE(QFile::exists(guide()));
    // Book 41 keeps its language folder and its publisher folder in place, as neither is empty
    // yet.
    EXPECT_TRUE(QFile::exists(bundles() + u"/qv/eng/41"_s));
    EXPECT_EQ(service().getContentPath(u"qv"_s, u"eng"_s, 40), std::nullopt);
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 41)));
    // With the last book gone, the empty eng and qv folders are deleted as well.
    EXPECT_TRUE(listFolder(bundles()).isEmpty());
    EXPECT_EQ(storage.contentBundlesDiskGeneration(), generation + 2);

    // A bundle that is already gone counts as deleted, while a publisher that can name no folder
    // gives false. Neither changes the tree, so the counter stays where it was.
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 41)));
    EXPECT_FALSE(test::await(service().deleteContentBundle(u".."_s, u"eng"_s, 41)));
    EXPECT_EQ(storage.contentBundlesDiskGeneration(), generation + 2);

    // Two deletions of one bundle at once, as a removal of everything beside a removal of it.
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"a.txt"_s}}));
    // Both deletions are started before either is awaited. The one that comes too late must still
    // report success and not fail on a folder that has vanished under it.
    auto first = service().deleteContentBundle(u"qv"_s, u"eng"_s, 40);
    auto second = service().deleteContentBundle(u"qv"_s, u"eng"_s, 40);
    EXPECT_TRUE(test::await(std::move(first)));
    EXPECT_TRUE(test::await(std::move(second)));
    EXPECT_TRUE(listFolder(bundles()).isEmpty());
}

TEST_F(ContentBundleInstall, FindsNoBundleWhileTheProfileIsAway) {
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"a.txt"_s}}));
    // The whole profile folder is moved away and later back, while the same service goes on
    // living.
    const QString place = profile.folders().profileDirectory();
    const QString kept = profile.outsidePath(u"kept"_s);
    // The outside folder has to exist first, because a rename does not create the parent of its
    // destination.
    ASSERT_TRUE(QDir().mkpath(profile.outsidePath(u""_s)) && QDir().rename(place, kept));
    EXPECT_EQ(service().getContentPath(u"qv"_s, u"eng"_s, 40), std::nullopt);
    ASSERT_TRUE(QDir().rename(kept, place));
    // The absence was not remembered: the bundle is found again as soon as the folder is back.
    EXPECT_EQ(service().getContentPath(u"qv"_s, u"eng"_s, 40), guide());
}

TEST_F(ContentBundleInstall, ListsInstalledBundlesFromTheirManifests) {
    // Blanks around the publisher or language are neither in the folder's name nor in the record,
    // so that the listed record finds its folder.
    const auto installed =
        install({{u"manifest.json"_s,
                  manifest(uR"("publisher":" Qv ","languageCode":"eng","bookNumber":40,)"
                           uR"("version":"2","checksum":"abc","url":"https://x/y.zip")"_s)},
                 {u"book.json"_s, "12345"}});
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->path, bundles() + u"/qv/eng/40"_s);
    EXPECT_EQ(installed->publisher, u"qv"_s);
    // The folder's name plays no part; a bundle that cannot be read is left out.
    test::makeFile(bundles() + u"/other/fra/9/manifest.json"_s,
                   manifest(uR"("publisher":"Pub","languageCode":"fra","bookNumber":"3")"_s));
    test::makeFile(bundles() + u"/broken/eng/1/manifest.json"_s, "{");
    test::makeFile(bundles() + u"/nameless/eng/2/manifest.json"_s,
                   manifest(uR"("publisher":"")"_s));

    // Four manifests lie in the tree now. The one that is not valid JSON and the one with an empty
    // publisher are left out and do not end the listing.
    auto entries = test::await(service().listInstalledEntries());
    // Sorted by id, so the test does not depend on the order in which folders are read.
    std::ranges::sort(entries, {}, &CatalogEntry::id);
    ASSERT_EQ(entries.size(), 2);
    // The id comes from the manifest: the folder is other/fra/9, yet the record reads pub-fra-3.
    EXPECT_EQ(entries[0].id, u"pub-fra-3"_s);
    EXPECT_EQ(entries[0].publisher, u"Pub"_s);
    EXPECT_EQ(entries[1].id, u"qv-eng-40"_s);
    EXPECT_EQ(entries[1].contentType, ContentType::studyGuide);
    // The record keeps the capital letter of the manifest, while its id and its folder use lower
    // case.
    EXPECT_EQ(entries[1].publisher, u"Qv"_s);
    EXPECT_EQ(entries[1].version, u"2"_s);
    // The manifest does name an address and a checksum, but the record of an installed bundle does
    // not take them over.
    EXPECT_EQ(entries[1].url, QString());
    EXPECT_EQ(entries[1].checksum, QString());
    // The size is that of the whole folder, manifest included, and not of book.json alone.
    EXPECT_EQ(entries[1].sizeBytes, sumDirectoryBytes(installed->path));
    // Called with false, the listing leaves the folders unmeasured and gives each size as 0.
    for (const CatalogEntry& entry : test::await(service().listInstalledEntries(false))) {
        EXPECT_EQ(entry.sizeBytes, 0);
    }
    // Closes the circle: the publisher and language as listed, capital letter included, lead back
    // to the folder, first for a lookup and then for a deletion.
    EXPECT_EQ(service().getContentPath(entries[1].publisher, entries[1].languageCode, 40),
              installed->path);
    EXPECT_TRUE(test::await(
        service().deleteContentBundle(entries[1].publisher, entries[1].languageCode, 40)));
    EXPECT_FALSE(QFileInfo::exists(installed->path));
}

// An older install put a bundle whose manifest had blanks around its publisher or language under
// folders with those blanks. The list names it trimmed, and finding or deleting it from there takes
// that very folder, never the well-formed copy beside it or another bundle's folder that reads
// alike.
TEST_F(ContentBundleInstall, FindsAndDeletesABundleThatAnOlderInstallFiledUnderBlanks) {
    // Writes the manifest straight into the tree, since an import would trim the names and could
    // not produce such a folder. The path and the manifest are given apart, so that later cases
    // can let them disagree.
    const auto oldFolder = [this](const QString& path, const QString& publisher,
                                  const QString& language, int book) {
        test::makeFile(bundles() + path + u"/manifest.json"_s,
                       manifest(uR"("publisher":"%1","languageCode":"%2","bookNumber":%3)"_s.arg(
                           publisher, language, QString::number(book))));
        return bundles() + path;
    };
    const QString aroundPublisher = oldFolder(u"/ qv /eng/40"_s, u" Qv "_s, u"eng"_s, 40);
    const QString aroundLanguage = oldFolder(u"/qv/ eng/41"_s, u"Qv"_s, u" eng"_s, 41);
    ASSERT_EQ(test::await(service().listInstalledEntries()).size(), 2);
    // What exports or reads a listed bundle finds it there too.
    EXPECT_EQ(service().getContentPath(u"Qv"_s, u"eng"_s, 40), aroundPublisher);
    EXPECT_EQ(service().getContentPath(u"qv"_s, u"eng"_s, 41), aroundLanguage);
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"Qv"_s, u"eng"_s, 40)));
    // Book 40 was the only content of the publisher folder with blanks, so that folder goes along
    // with it.
    EXPECT_FALSE(QFileInfo::exists(bundles() + u"/ qv "_s));
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"Qv"_s, u"eng"_s, 41)));
    EXPECT_FALSE(QFileInfo::exists(aroundLanguage));
    EXPECT_TRUE(listFolder(bundles()).isEmpty());

    // Beside a well-formed copy, each deletion takes one, the well-formed first.
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}, {u"a.txt"_s}}));
    // Now two folders stand for qv-eng-40, the trimmed one and the one with blanks.
    oldFolder(u"/ qv /eng/40"_s, u" Qv "_s, u"eng"_s, 40);
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 40)));
    EXPECT_FALSE(QFileInfo::exists(guide()));
    EXPECT_TRUE(QFileInfo::exists(aroundPublisher));
    // The same call again: with the trimmed folder gone, it falls back on the one with blanks.
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 40)));
    EXPECT_TRUE(listFolder(bundles()).isEmpty());

    // A folder that only reads alike holds another bundle, or none that can be read.
    const QString another = oldFolder(u"/ qv /eng/40"_s, u"Other"_s, u"eng"_s, 40);
    test::makeFile(bundles() + u"/qv / eng /40/manifest.json"_s, "{");
    // Nothing of the wanted bundle is there, so the deletion reports success and leaves both
    // folders as they are.
    EXPECT_TRUE(test::await(service().deleteContentBundle(u"qv"_s, u"eng"_s, 40)));
    EXPECT_TRUE(QFileInfo::exists(another));
    EXPECT_TRUE(QFileInfo::exists(bundles() + u"/qv / eng /40/manifest.json"_s));
}

TEST_F(ContentBundleInstall, ListsAndDeletesABundleWhosePublisherOrLanguageEndsAsALeftover) {
    // Only a book folder is ever staged, parked or moved out, so only a book folder's name can mark
    // a leftover: a publisher or language of such a name is one like any other.
    const std::pair<QString, QString> cases[] = {{u"qv.orvel-extracting"_s, u"eng"_s},
                                                 {u"qv"_s, u"eng.orvel-removing"_s}};
    for (const auto& [publisher, language] : cases) {
        const auto installed =
            install({{u"manifest.json"_s,
                      manifest(uR"("publisher":"%1","languageCode":"%2","bookNumber":40)"_s.arg(
                          publisher, language))},
                     {u"book.json"_s, "{}"}});
        ASSERT_TRUE(installed) << qPrintable(publisher);
        const auto listed = test::await(service().listInstalledEntries());
        // One entry in each round also shows that the bundle of the round before was really
        // deleted.
        ASSERT_EQ(listed.size(), 1) << qPrintable(publisher);
        EXPECT_EQ(listed[0].id, installed->catalogId());
        // A folder taken for a leftover and passed over must not hide behind an empty flag, so the
        // listing has to be complete and say so.
        EXPECT_FALSE(service().lastListingSkippedFolders());
        EXPECT_TRUE(test::await(service().deleteContentBundle(publisher, language, 40)));
        EXPECT_FALSE(QFile::exists(installed->path));
    }
}

TEST_F(ContentBundleInstall, ListsPastAPipeInAManifestsPlace) {
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}}));
    ensureFolder(bundles() + u"/qv/eng/41"_s);
    // Opening a pipe for reading waits until someone writes to it, and here no one does. A listing
    // that opened this manifest like a regular file would never return.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(bundles() + u"/qv/eng/41/manifest.json"_s).constData(), 0600),
        0);
    // The listing is tried with and without measuring sizes. Both must leave out book 41 and still
    // list book 40.
    for (const bool includeSize : {true, false}) {
        const auto entries = test::await(service().listInstalledEntries(includeSize));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].id, u"qv-eng-40"_s);
    }
}

TEST_F(ContentBundleInstall, SaysSoWhenTheChosenPlaceIsGone) {
    const QString card = profile.outsidePath(u"card"_s);
    ASSERT_TRUE(QDir().mkpath(card));
    // Set before the first call of service(), which makes the service, so the bundle is installed
    // on the card from the start.
    profile.preferences().setString(resourceRootPathKey.toString(), card);
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}}));
    EXPECT_EQ(test::await(service().listInstalledEntries()).size(), 1);
    EXPECT_FALSE(service().lastListingSkippedFolders());

    // Renaming the folder stands for taking the card out: the preference still names a place that
    // is no longer there.
    ASSERT_TRUE(QDir().rename(card, card + u"-away"_s));
    // The list alone looks the same as that of an empty place. Only the flag tells the caller that
    // bundles may exist elsewhere.
    EXPECT_TRUE(test::await(service().listInstalledEntries()).isEmpty());
    EXPECT_TRUE(service().lastListingSkippedFolders())
        << "a card taken out still holds its bundles";
}

// Run as a user whose rights are checked, by the test after it.
TEST_F(ContentBundleInstall, DISABLED_SaysSoWhenAFolderOfBundlesCannotBeListed) {
    ASSERT_TRUE(install({{u"manifest.json"_s, guideManifest}}));
    const QString publisher = bundles() + u"/qv"_s;
    // Without any rights the publisher folder can be neither listed nor entered.
    ASSERT_TRUE(QFile::setPermissions(publisher, {}));
    // Gives the rights back however the test ends. The guard is destroyed before the fixture's
    // profile, whose folders could not be cleared while this one is locked.
    const auto restore = qScopeGuard([&publisher] {
        QFile::setPermissions(publisher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    EXPECT_TRUE(test::await(service().listInstalledEntries()).isEmpty());
    // What such a folder holds is unknown, not absent: the cache that its bundles name stays.
    EXPECT_TRUE(service().lastListingSkippedFolders());
}

TEST(ContentBundleInstallWithRights, SaysSoWhenAFolderOfBundlesCannotBeListed) {
    // A superuser passes over permission bits and would list the folder all the same, so the test
    // runs in a child process as an ordinary user. The string must match the suite and name of the
    // disabled test, prefix included.
    test::runChildTestAsOrdinaryUser(
        u"ContentBundleInstall.DISABLED_SaysSoWhenAFolderOfBundlesCannotBeListed"_s,
        "ORVEL_RIGHTS_FOLDER");
}

// Run as a user whose rights are checked, by the test after it.
TEST_F(ContentBundleInstall, DISABLED_ReportsWhatEndedAnInstallRatherThanItsCleanUp) {
    // A language folder that the install finds empty afterwards but may not delete.
    const QString publisher = bundles() + u"/qv"_s;
    ensureFolder(publisher + u"/eng"_s);
    // The publisher folder may be read and entered but not changed, so eng cannot be removed from
    // it. The eng folder keeps its own rights, so staging can still be made and deleted inside it.
    ASSERT_TRUE(QFile::setPermissions(publisher, QFile::ReadOwner | QFile::ExeOwner));
    const auto restore = qScopeGuard([&publisher] {
        QFile::setPermissions(publisher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // This archive fails during extraction, after the staging folder has been made, so there is
    // something to clean up.
    const QString zip = forgedBundle();
    EXPECT_EQ(test::await(service().importContentBundle(zip)), std::nullopt);
    // Two things go wrong here, the extraction and then the removal of the empty eng folder. The
    // import must report the first, or the user would read of a folder and not of a damaged
    // archive.
    EXPECT_EQ(service().lastImportError(), ContentBundleImportError::corrupt);
    EXPECT_TRUE(listFolder(publisher + u"/eng"_s).isEmpty()) << "no staging folder left";
}

TEST(ContentBundleInstallWithRights, ReportsWhatEndedAnInstallRatherThanItsCleanUp) {
    // Started in the same way as the listing test above: the missing write permission takes effect
    // only for a user whose rights are checked.
    test::runChildTestAsOrdinaryUser(
        u"ContentBundleInstall.DISABLED_ReportsWhatEndedAnInstallRatherThanItsCleanUp"_s,
        "ORVEL_RIGHTS_FOLDER");
}

} // namespace
} // namespace orvel
