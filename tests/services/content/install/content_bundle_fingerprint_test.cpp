/*
 * Checks how changes in the bundle tree are noticed, and when they lead to a reload.
 * contentBundleFingerprint turns the files below a root into a string, and
 * ContentBundleFingerprints runs such walks in the background, sharing them among callers. The
 * generation counters in ResourceStorageState tell both the walks and the reload decision that
 * older results may be stale. The last test covers runContentBundleScan, which does its work on
 * another thread and adds the fingerprint to the result.
 */
#include "services/content/install/content_bundle_fingerprint.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

class ContentFingerprint : public testing::Test {
protected:
    test::TempProfile profile;
    ResourceStorageState state;
    // Only the path is set here. The folder does not exist until a test creates it, which the
    // tests for a missing root rely on.
    const QString root = profile.supportPath(u"content_bundles"_s);
};

TEST_F(ContentFingerprint, ChangesWithEveryFileButNotWithFolders) {
    // A missing root and a tree of empty folders both give an empty string, so the fingerprint
    // alone cannot tell them apart.
    EXPECT_EQ(contentBundleFingerprint(root), QString());
    QDir().mkpath(root + u"/qv/eng/40"_s);
    EXPECT_EQ(contentBundleFingerprint(root), QString());

    const QString file = makeFile(root + u"/qv/eng/40/book.json"_s, "{}");
    const QString first = contentBundleFingerprint(root);
    // An entry starts with the cleaned path and the size in bytes, here 2 for "{}".
    EXPECT_TRUE(first.startsWith(QDir::cleanPath(file) + u":2:"_s)) << qPrintable(first);

    QDir().mkpath(root + u"/qv/eng/41"_s);
    EXPECT_EQ(contentBundleFingerprint(root), first);

    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The time is moved back by a full minute with the size unchanged, so the difference can come
    // only from the timestamp and does not depend on how finely the file system records it.
    ASSERT_TRUE(
        touched.setFileTime(touched.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                            QFileDevice::FileModificationTime));
    touched.close();
    const QString retimed = contentBundleFingerprint(root);
    EXPECT_NE(retimed, first);

    makeFile(file, "{ }");
    EXPECT_NE(contentBundleFingerprint(root), retimed);
    const QString resized = contentBundleFingerprint(root);
    makeFile(root + u"/qv/eng/41/a"_s);
    const QString added = contentBundleFingerprint(root);
    EXPECT_NE(added, resized);
    // The bar separates entries, so two files give exactly one.
    EXPECT_EQ(added.count(u'|'), 1);
    QFile::remove(root + u"/qv/eng/41/a"_s);
    // Taking the extra file away restores the earlier string exactly: the result depends on what
    // is on disk now and not on what was there before.
    EXPECT_EQ(contentBundleFingerprint(root), resized);
}

TEST_F(ContentFingerprint, NeverLeavesTheTreeThroughALink) {
    // What the readers read never goes through a link, so neither does the walk: a link to the
    // root of the disk would make every walk one of the whole disk.
    makeFile(root + u"/qv/eng/40/book.json"_s, "{}");
    const QString before = contentBundleFingerprint(root);
    const QString outside = makeFile(profile.outsidePath(u"elsewhere/a.json"_s), "{}");
    // Three links are added: to a folder, to a file and to the root of the disk. The fingerprint
    // stays the same, so links are not recorded as entries either.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), root + u"/qv/eng/40/folder"_s));
    ASSERT_TRUE(QFile::link(outside, root + u"/qv/eng/40/file.json"_s));
    ASSERT_TRUE(QFile::link(u"/"_s, root + u"/qv/disk"_s));
    EXPECT_EQ(contentBundleFingerprint(root), before);
}

TEST_F(ContentFingerprint, SharesAWalkUntilTheDiskMoves) {
    makeFile(root + u"/a"_s);
    ContentBundleFingerprints walks(state);
    auto first = walks.coalesced(root, 0);
    // The trailing slash does not make it a different root: this caller joins the walk already
    // running.
    auto second = walks.coalesced(root + u'/', 0);
    EXPECT_EQ(walks.walksInFlight(), 1);
    state.bumpContentBundlesDiskGeneration();
    // The first walk may have passed a folder before the disk changed, so a caller with the newer
    // generation gets a walk of its own.
    auto third = walks.coalesced(root, state.contentBundlesDiskGeneration());
    EXPECT_EQ(walks.walksInFlight(), 2);
    const QString expected = contentBundleFingerprint(root);
    EXPECT_EQ(test::await(std::move(first)), expected);
    EXPECT_EQ(test::await(std::move(second)), expected);
    EXPECT_EQ(test::await(std::move(third)), expected);
    // The count is polled because a walk may still be registered for a moment after its waiters
    // have their result.
    EXPECT_TRUE(test::waitUntil([&] { return walks.walksInFlight() == 0; }));

    // The missing value and the empty path are dropped and the repeated root is listed once, which
    // leaves two entries. A path that does not exist keeps its entry, with an empty fingerprint.
    const auto listed =
        test::await(walks.fingerprints({root, std::nullopt, u""_s, root, u"/missing"_s}));
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(*listed.find(root), expected);
    EXPECT_EQ(*listed.find(u"/missing"_s), QString());
}

TEST_F(ContentFingerprint, AWalkEndsItsWaitersWhenItsOwnerGoes) {
    makeFile(root + u"/a"_s);
    auto walks = std::make_unique<ContentBundleFingerprints>(state);
    auto waiting = walks->coalesced(root, 0);
    // Destroying the owner while a caller waits must end that wait with Cancelled. Otherwise the
    // caller would be left suspended for good.
    walks.reset();
    EXPECT_THROW(test::await(std::move(waiting)), Cancelled);
}

TEST_F(ContentFingerprint, AdoptsADeferredWalkOnlyForTheCurrentLoad) {
    makeFile(root + u"/a"_s);
    ContentBundleFingerprints walks(state);
    const QObject reader;
    qint64 token = 1;
    QStringList adopted;
    const auto adopt = [&adopted](QString fingerprint) { adopted.append(fingerprint); };
    // The function returns the reader's current load token, and the 1 is the token this walk was
    // started for. The result is handed over only if the two still agree when the walk ends.
    walks.scheduleDeferred(&reader, adopt, [&token] { return token; }, 0, 1, root);
    EXPECT_TRUE(test::waitUntil([&] { return !adopted.isEmpty(); }));
    EXPECT_EQ(adopted, QStringList{contentBundleFingerprint(root)});

    walks.scheduleDeferred(&reader, adopt, [&token] { return token; }, 0, 1, root);
    // Now neither walk may deliver. The one scheduled for token 1 finds token 2, and the one for
    // token 2 is overtaken by the new disk generation just below.
    token = 2;
    walks.scheduleDeferred(&reader, adopt, [&token] { return token; }, 0, 2, root);
    state.bumpContentBundlesDiskGeneration();
    EXPECT_TRUE(test::waitUntil([&] { return walks.walksInFlight() == 0; }));
    // Delivers what is still queued, so that an unwanted adoption would show up in the count.
    test::drainEvents();
    EXPECT_EQ(adopted.size(), 1);
}

TEST_F(ContentFingerprint, DecidesAReloadByGenerationsAndFingerprints) {
    QDir().mkpath(root);
    // Describes a finished load with fingerprint "f". The calls below vary one thing at a time:
    // the new fingerprint, where nullopt means no walk was made, the stored one, or the
    // generations.
    const ContentBundleLoadState loaded{.hasLoaded = true,
                                        .loadedContentRoot = root,
                                        .storedFingerprint = u"f"_s,
                                        .loadedRootPresent = true};
    EXPECT_FALSE(contentBundleNeedsReload(std::nullopt, loaded, state));
    EXPECT_FALSE(contentBundleNeedsReload(u"f"_s, loaded, state));
    EXPECT_TRUE(contentBundleNeedsReload(u"g"_s, loaded, state));
    auto failed = loaded;
    // A load without a stored fingerprint has nothing to compare with, so it is repeated even for
    // "f".
    failed.storedFingerprint.reset();
    EXPECT_TRUE(contentBundleNeedsReload(u"f"_s, failed, state));

    auto pending = loaded;
    // While the stored value is only the pending marker, a different fingerprint proves nothing
    // and does not cause a reload.
    pending.storedFingerprint = pendingContentBundleFingerprint;
    EXPECT_FALSE(contentBundleNeedsReload(u"g"_s, pending, state));

    state.bumpContentBundlesDiskGeneration();
    EXPECT_TRUE(contentBundleNeedsReload(std::nullopt, loaded, state));
    EXPECT_FALSE(contentBundleNeedsReload(u"f"_s, loaded, state)) << "the walk proves it current";
    // After the disk has moved, the pending marker cannot prove the loaded content current, so
    // here a reload is needed.
    EXPECT_TRUE(contentBundleNeedsReload(u"f"_s, pending, state));

    auto caughtUp = loaded;
    EXPECT_FALSE(contentBundleCatchUpArrivalDiskGeneration(1, pending, state, u"f"_s));
    EXPECT_FALSE(contentBundleCatchUpArrivalDiskGeneration(1, caughtUp, state, u"g"_s));
    // A matching fingerprint lets the state take over disk generation 1 without loading again. The
    // two calls before it are refused, one for the pending marker and one for a mismatch.
    // Afterwards no walk is needed to see that the state is current.
    EXPECT_TRUE(contentBundleCatchUpArrivalDiskGeneration(1, caughtUp, state, u"f"_s));
    EXPECT_FALSE(contentBundleNeedsReload(std::nullopt, caughtUp, state));

    state.bumpResourceRootGeneration();
    // A change of the resource root overrides a matching fingerprint.
    EXPECT_TRUE(contentBundleNeedsReload(u"f"_s, caughtUp, state));
}

TEST_F(ContentFingerprint, ReloadsOnceAMissingRootAppears) {
    const ContentBundleLoadState empty{.hasLoaded = true,
                                       .loadedContentRoot = root,
                                       .storedFingerprint = QString(),
                                       .loadedRootPresent = false};
    EXPECT_FALSE(contentBundleNeedsReload(std::nullopt, empty, state));
    QDir().mkpath(root);
    // No generation has moved and the new folder is empty, so the reload comes from comparing
    // loadedRootPresent with the disk.
    EXPECT_TRUE(contentBundleNeedsReload(std::nullopt, empty, state));
}

// Reads no files. It returns two fields of the message, which lets the test see that they reached
// the worker.
Json countFiles(const ContentBundleScanMessage& message) {
    return Json{{"root", message.contentRoot.toStdString()},
                {"selector", message.selector.toStdString()}};
}

TEST_F(ContentFingerprint, RunsAScanOnAWorkerAndStampsIt) {
    const Json result = test::await(
        runContentBundleScan(countFiles, {.contentRoot = root,
                                          .selector = u"eng"_s,
                                          .fingerprint = provisionalContentBundleFingerprint}));
    EXPECT_EQ(result["selector"], "eng");
    // countFiles sets no fingerprint, so this one was added by runContentBundleScan from the
    // message.
    EXPECT_EQ(QString::fromStdString(result["fingerprint"].get<std::string>()),
              provisionalContentBundleFingerprint);
    // The identity in the result differs from the one on the test's own thread, which shows that
    // the scan ran elsewhere.
    EXPECT_NE(result["decodeIsolateIdentity"].get<qint64>(), contentBundleDecodeIsolateIdentity());
}

} // namespace
} // namespace orvel
