/*
 * Checks where a bundle's folder lies, how the manifest keys that decide it are read, and how a
 * staged copy takes the place of an installed one. The swap tests lay out target, staging and
 * parking folders by hand, so that each starts from a state that an interrupted install can leave.
 * They then compare the files on disk with the generation counter of ResourceStorageState. Two of
 * them destroy that state while work is under way and expect a cancellation with the folders still
 * in order.
 */
#include "services/content/install/content_bundle_layout.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

// Awaits the commit and writes down how it ended, so that a test can poll a string. The string
// stays empty while the commit runs, and also after an exception of another type, so a waiting
// test would then time out. The string must outlive the coroutine.
QCoro::Task<> noteHowItEnds(QCoro::Task<> commit, QString* ending) {
    try {
        co_await std::move(commit);
        *ending = u"committed"_s;
    } catch (const Cancelled&) {
        *ending = u"cancelled"_s;
    } catch (const FileError&) {
        *ending = u"failed"_s;
    }
}

TEST(ContentBundleLayout, PlacesABundleOnlyInsideItsTree) {
    for (const QString& unsafe : {u""_s, u"."_s, u".."_s, u"a/b"_s, u"a\\b"_s, u"c:"_s}) {
        EXPECT_TRUE(isUnsafeContentBundleSegment(unsafe)) << qPrintable(unsafe);
    }
    // Three dots are an ordinary name, unlike one or two, and blanks or a minus sign do not make a
    // segment unsafe.
    for (const QString& safe : {u" eng"_s, u"..."_s, u"a.b"_s, u"-1"_s}) {
        EXPECT_FALSE(isUnsafeContentBundleSegment(safe)) << qPrintable(safe);
    }
    // The publisher is put into lower case and the language keeps its case. The slash at the end
    // of the root is not doubled.
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r/"_s, u"Qv"_s, u"ENG"_s, 40),
              u"/r/content_bundles/qv/ENG/40"_s);
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r/"_s, u" Qv "_s, u"\tENG "_s, 40),
              u"/r/content_bundles/qv/ENG/40"_s);
    // Blanks alone are empty once trimmed, and an empty segment has no folder.
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r"_s, u"qv"_s, u"  "_s, 40), std::nullopt);
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r"_s, u".."_s, u"eng"_s, 40), std::nullopt);
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r"_s, u"qv"_s, u"en/g"_s, 40), std::nullopt);
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r"_s, u""_s, u"eng"_s, 40), std::nullopt);
    EXPECT_EQ(resolvedContentBundleDirectory(u"/r"_s, u"qv"_s, u"eng"_s, -2),
              u"/r/content_bundles/qv/eng/-2"_s);
    // 1000 and -1000 are the first numbers past three digits on either side. The smallest qint64
    // has no positive counterpart, so a range check that negated it would overflow.
    for (const qint64 book : {qint64(1000), qint64(-1000), std::numeric_limits<qint64>::min()}) {
        EXPECT_EQ(resolvedContentBundleDirectory(u"/r"_s, u"qv"_s, u"eng"_s, book), std::nullopt)
            << book;
    }
}

TEST(ContentBundleLayout, ReadsTheManifestKeysThatPlaceABundle) {
    // The publisher comes back in lower case but "Eng" as written, the quoted "40" counts as a
    // number, the absent version becomes 1.0.0, and the blanks around appOnly do not matter.
    const auto keys = readContentBundleManifestKeys(
        parseJson(u"{\"publisher\":\"Qv\",\"languageCode\":\"Eng\",\"bookNumber\":\"40\","
                  "\"usageRestriction\":\" appOnly \"}"_s));
    EXPECT_EQ(keys.publisher, u"qv"_s);
    EXPECT_EQ(keys.languageCode, u"Eng"_s);
    EXPECT_EQ(keys.bookNumber, 40);
    EXPECT_EQ(keys.version, u"1.0.0"_s);
    EXPECT_TRUE(keys.appOnly);
    EXPECT_EQ(keys.catalogId(), u"qv-Eng-40"_s);

    // Quoted digits count after trimming, and 7.0 counts as 7 because it has no fraction. Null,
    // empty or other text, a boolean and an array fall back to book 0 instead of failing.
    const std::pair<const char*, qint64> books[] = {
        {"40", 40}, {"\"7\"", 7}, {"\" 7 \"", 7}, {"7.0", 7},  {"null", 0}, {"0", 0}, {"999", 999},
        {"-1", -1}, {"-2", -2},   {"\"x\"", 0},   {"\"\"", 0}, {"true", 0}, {"[]", 0}};
    for (const auto& [json, number] : books) {
        EXPECT_EQ(parseContentBundleBookNumber(parseJson(QByteArrayView(json))), number) << json;
    }
    // None of these is a book: installed as book 0, or as a folder named by the number, they would
    // lie where no reader looks for them.
    for (const char* noBook : {"18446744073709551616", "0.5", "\"0.5\"", "-9223372036854775808",
                               "-1000", "1000", "\"1e300\"", "\" 99999999999999999999 \""}) {
        EXPECT_THROW(std::ignore = parseContentBundleBookNumber(parseJson(QByteArrayView(noBook))),
                     JsonError)
            << noBook;
        // The same values go through the reader of the whole manifest, which must pass the error
        // on and not turn it into book 0.
        const std::string manifest =
            std::string(R"({"publisher":"qv","languageCode":"eng","bookNumber":)") + noBook + "}";
        EXPECT_THROW(std::ignore =
                         readContentBundleManifestKeys(parseJson(QByteArrayView(manifest))),
                     JsonError)
            << noBook;
    }
    // A key that is absent may have a default, as the version does, but a key of the wrong type
    // throws. So does a document that is no object.
    for (const char* wrong :
         {R"({"publisher":5})", R"({"languageCode":[]})", R"({"version":1})", "[]"}) {
        EXPECT_THROW(std::ignore = readContentBundleManifestKeys(parseJson(QByteArrayView(wrong))),
                     JsonError)
            << wrong;
    }
}

class BundleSwap : public testing::Test {
protected:
    test::TempProfile profile;
    ResourceStorageState state;
    // The initialiser asks the profile for its path, so the profile has to be declared before this
    // field.
    const QString target = profile.supportPath(u"content_bundles/qv/eng/40"_s);
};

TEST_F(BundleSwap, PutsRightWhatAnInterruptedSwapLeft) {
    // A parked copy without a target means that the swap stopped between moving the old copy away
    // and moving the new one in. The old copy returns, the half-written staging folder goes, and
    // the counter rises once for both.
    makeFile(bundleParkingDirectory(target) + u"/old.txt"_s, "old");
    makeFile(bundleExtractStagingDirectory(target) + u"/half.txt"_s);
    removeBundleExtractStagingIfPresent(target, state);
    EXPECT_EQ(readFile(target + u"/old.txt"_s), "old");
    EXPECT_FALSE(QFile::exists(bundleExtractStagingDirectory(target)));
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 1);

    // The swap had finished: the parked copy is the old one.
    makeFile(bundleParkingDirectory(target) + u"/older.txt"_s);
    // The target exists this time, so the same call deletes the parked copy and does not restore
    // it.
    removeBundleExtractStagingIfPresent(target, state);
    EXPECT_FALSE(QFile::exists(bundleParkingDirectory(target)));
    EXPECT_TRUE(QFile::exists(target + u"/old.txt"_s));
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 2);

    // With nothing left to put right, the counter must stay at 2.
    removeBundleExtractStagingIfPresent(target, state);
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 2);
}

TEST_F(BundleSwap, TheNextStartFinishesOrUndoesEveryInstallThatACrashCutShort) {
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    const QString outside = profile.outsidePath(u"elsewhere"_s);
    makeFile(outside + u"/keep.txt"_s, "keep");
    // A first install killed while writing, a swap killed after parking the old copy, and one
    // killed after the new copy was in place; a parked link must not be put in place.
    makeFile(bundleExtractStagingDirectory(bundles + u"/qv/spa/1"_s) + u"/half.txt"_s);
    makeFile(bundleParkingDirectory(target) + u"/old.txt"_s, "old");
    makeFile(bundleExtractStagingDirectory(target) + u"/new.txt"_s, "new");
    makeFile(bundles + u"/qv/eng/41/new.txt"_s, "new");
    makeFile(bundleParkingDirectory(bundles + u"/qv/eng/41"_s) + u"/old.txt"_s, "old");
    // The parked entry of book 42 is itself a link to the outside folder.
    ASSERT_TRUE(QFile::link(outside, bundleParkingDirectory(bundles + u"/qv/eng/42"_s)));
    // A deletion killed after the bundle had left its place.
    makeFile(bundleRemovalDirectory(bundles + u"/qv/eng/43"_s) + u"/manifest.json"_s, "{}");
    // A publisher folder that is a link is not entered.
    makeFile(outside + u"/eng/1.orvel-extracting/a.txt"_s, "outside");
    ASSERT_TRUE(QFile::link(outside, bundles + u"/linked"_s));
    // Taken after the last file is put outside, so any later difference comes from the settling.
    const auto before = test::folderSnapshot(outside);

    test::await(settleInterruptedBundleInstalls(profile.preferences(), profile.folders(), state));
    // Book 40 is back from parking, and its staged new.txt is gone. Book 41 keeps the new copy.
    // Books 42 and 43 are absent, and so is the spa folder, which held nothing but staging.
    EXPECT_EQ(test::folderSnapshot(bundles + u"/qv"_s),
              (QMap<QString, QByteArray>{{u"eng/"_s, {}},
                                         {u"eng/40/"_s, {}},
                                         {u"eng/40/old.txt"_s, "old"},
                                         {u"eng/41/"_s, {}},
                                         {u"eng/41/new.txt"_s, "new"}}));
    EXPECT_EQ(test::folderSnapshot(outside), before);
    // Several leftovers are settled here, yet the counter rises by one for the whole call.
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 1);

    test::await(settleInterruptedBundleInstalls(profile.preferences(), profile.folders(), state));
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 1) << "nothing left to settle";
}

TEST_F(BundleSwap, ReplacesTheFolderOrPutsTheOldOneBack) {
    makeFile(target + u"/old.txt"_s, "old");
    const QString staging = bundleExtractStagingDirectory(target);
    makeFile(staging + u"/new.txt"_s, "new");
    test::await(commitBundleExtractStaging(target, staging, state));
    EXPECT_EQ(readFile(target + u"/new.txt"_s), "new");
    EXPECT_FALSE(QFile::exists(target + u"/old.txt"_s));
    EXPECT_FALSE(QFile::exists(staging) || QFile::exists(bundleParkingDirectory(target)));
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 1);

    // No staging folder: the rename fails, and the parked folder returns.
    EXPECT_THROW(test::await(commitBundleExtractStaging(target, staging, state)), FileError);
    EXPECT_EQ(readFile(target + u"/new.txt"_s), "new");
    EXPECT_FALSE(QFile::exists(bundleParkingDirectory(target)));
    // The failed swap counts as well, from 1 to 2, since the target was away between its parking
    // and its return.
    EXPECT_EQ(state.contentBundlesDiskGeneration(), 2);
}

TEST_F(BundleSwap, ACommitThatOutlivesItsStateLeavesItAloneAndTheSwapWhole) {
    makeFile(target + u"/old.txt"_s, "old");
    const QString staging = bundleExtractStagingDirectory(target);
    // Without a staging folder the swap fails and puts the old folder back, so both ways out of
    // the wait are met: the one that succeeds and the one that fails.
    for (const bool withStaging : {true, false}) {
        // The first round replaces old.txt by new.txt. The second starts from that result and must
        // keep it, so the checks below hold for both rounds.
        if (withStaging) {
            makeFile(staging + u"/new.txt"_s, "new");
        }
        // The state lies on the heap so that the test can end its life before the commit is over.
        auto applicationState = std::make_unique<ResourceStorageState>();
        QString ending;
        const QCoro::Task<> commit =
            noteHowItEnds(commitBundleExtractStaging(target, staging, *applicationState), &ending);
        // No event loop has run since the commit began, so when the commit comes back to this
        // thread it finds its state gone.
        applicationState.reset();
        ASSERT_TRUE(test::waitUntil([&] { return !ending.isEmpty(); })) << withStaging;
        // The second round also ends as cancelled and not as failed: the loss of the state takes
        // precedence over the FileError of the swap.
        EXPECT_EQ(ending, u"cancelled"_s) << withStaging;
        EXPECT_EQ(readFile(target + u"/new.txt"_s), "new") << withStaging;
        EXPECT_FALSE(QFile::exists(target + u"/old.txt"_s)) << withStaging;
        EXPECT_FALSE(QFile::exists(staging) || QFile::exists(bundleParkingDirectory(target)))
            << withStaging;
    }
}

TEST_F(BundleSwap, PreparingForAStateThatIsGoneLeavesItAlone) {
    makeFile(bundleParkingDirectory(target) + u"/old.txt"_s, "old");
    auto applicationState = std::make_unique<ResourceStorageState>();
    // The callback destroys the state while the preparation is under way.
    EXPECT_TRUE(test::endsCancelled(prepareBundleExtractStaging(target, *applicationState),
                                    [&] { applicationState.reset(); }));
    // The interrupted swap was put right all the same.
    EXPECT_EQ(readFile(target + u"/old.txt"_s), "old");
    // The staging folder is made as well, so the file work runs to its end although no one is left
    // to use it.
    EXPECT_TRUE(QFileInfo(bundleExtractStagingDirectory(target)).isDir());
}

} // namespace
} // namespace orvel
