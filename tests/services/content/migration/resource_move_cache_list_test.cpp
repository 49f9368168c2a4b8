#include "resource_move_fixture.h"

#include "services/content/content_cache_manifest.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_migration_journal.h"
#include "support/platform/folder_snapshot.h"
#include "utils/files.h"
#include "utils/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;
using Status = ResourceMigrationStatus;
using Phase = ResourceMigrationPhase;

// The media cache's list through a move: it is merged at the new place, never copied or checked
// as content, and what the merge made goes when the move is taken back.

TEST_F(ResourceMove, MovesACacheWhoseListAKillLeftStaged) {
    // The staged list is what a kill between a write and its rename leaves, and what the cache
    // reads when the manifest is cut short: the merge writes the list of the new place, and the
    // staged file is no content to check there.
    ensureFolder(card);
    const QByteArray list =
        R"({"https://a/s.mp3":{"url":"https://a/s.mp3","local_path":"ab12.mp3"}})";
    makeFile(internal + u"/content_cache/manifest.json.tmp"_s, list);
    makeFile(internal + u"/content_cache/manifest.json"_s, list.first(20));
    afterCopy = [this] { mergeResourceContentCacheManifests(cardRoot, internal); };
    EXPECT_EQ(move(toCard()).status, Status::succeeded);
    const QString cache = cardRoot + u"/content_cache"_s;
    const auto merged = readContentCacheManifest(cache + u"/manifest.json"_s, cache);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->value(u"https://a/s.mp3"_s).localPath, cache + u"/ab12.mp3"_s);
    EXPECT_FALSE(QFile::exists(internal + u"/content_cache"_s));
}

TEST_F(ResourceMove, AMoveTakenBackTakesTheCacheListThatItsMergeMadeInAPlaceWithContent) {
    // Cancelled once the lists are merged, and cut short there, to be undone at the next start.
    for (const bool killed : {false, true}) {
        deleteTreeQuietly(cardRoot);
        makeFile(cardRoot + u"/content_cache/cd34.mp3"_s, "its own");
        const QByteArray list =
            R"({"https://a/s.mp3":{"url":"https://a/s.mp3","local_path":"ab12.mp3"}})";
        makeFile(internal + u"/content_cache/manifest.json"_s, list);
        ResourceStorageState install;
        bool merged = false;
        ResourceMigration migration(
            {.preferences = profile.preferences(),
             .storage = install,
             .activity = activity,
             .clock = clock,
             .isCancelled = [&merged] { return merged; },
             .mergeCacheManifests = [&](QString dest, QString source) -> QCoro::Task<> {
                 mergeResourceContentCacheManifests(dest, source);
                 merged = true;
                 if (killed) {
                     throw Cancelled();
                 }
                 co_return;
             }});
        if (killed) {
            EXPECT_THROW(std::ignore = test::await(migration.run(toCard())), Cancelled);
            ResourceStorageState next;
            std::ignore = test::await(recoverInterruptedResourceMigration(profile.preferences(),
                                                                          profile.folders(), next));
        } else {
            EXPECT_EQ(test::await(migration.run(toCard())).status, Status::cancelled);
        }
        EXPECT_TRUE(merged);
        EXPECT_EQ(activeRoot(), internal);
        EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
        EXPECT_EQ(test::filesBelow(cardRoot + u"/content_cache"_s), QStringList{u"cd34.mp3"_s})
            << "killed: " << killed;
        EXPECT_EQ(readFile(internal + u"/content_cache/manifest.json"_s), list);
    }
}

TEST_F(ResourceMove, SaysWhenThePlaceHasNoRoomForTheMergedCacheList) {
    // Every copy fits, and the list of a cache of thousands of copies then does not.
    ensureFolder(card);
    CacheManifest cached;
    const QString cache = internal + u"/content_cache"_s;
    for (int index = 0; index < 4'500; ++index) {
        const QString url = u"https://media/%1.mp3"_s.arg(index);
        cached.insert(url, {.url = url, .localPath = cache + u"/ab12.mp3"_s, .sizeBytes = 6});
    }
    writeContentCacheManifest(cached, cache, cache + u"/manifest.json"_s);
    ASSERT_GT(QFileInfo(cache + u"/manifest.json"_s).size(), 800'000);
    afterCopy = [this] { mergeResourceContentCacheManifests(cardRoot, internal); };
    const auto outcome = moveWithin(750'000, toCard());

    EXPECT_EQ(outcome.status, Status::storageFull);
    EXPECT_EQ(outcome.failedPhase, Phase::copy);
    EXPECT_EQ(test::filesBelow(cardRoot), QStringList{u".nomedia"_s})
        << "no copy, nor the list or its staged form, is left half made";
    EXPECT_EQ(readResourceMigrationJournal(profile.preferences()), std::nullopt);
    EXPECT_EQ(activeRoot(), internal);
    EXPECT_EQ(readContentCacheManifest(cache + u"/manifest.json"_s, cache), cached);
}

} // namespace
} // namespace orvel
