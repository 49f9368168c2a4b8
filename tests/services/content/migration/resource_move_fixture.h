#pragma once

#include "services/content/migration/resource_migration.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/file_size_limit.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace orvel {

// The publisher, language and book number match the qv/eng/40 folder that the fixture writes it
// to, so change them together.
inline const QByteArray bundleManifest =
    R"({"publisher":"qv","languageCode":"eng","bookNumber":40,"version":"2"})";

/// A move of the content between the application's own folder and a card's, with the steps that
/// the application gives it stood in for, and what they were asked.
class ResourceMove : public testing::Test {
protected:
    ResourceMove() {
        test::makeFile(internal + u"/content_bundles/qv/eng/40/manifest.json"_s, bundleManifest);
        // The size matters to moveWithin: under a limit of 750'000 bytes this file of 700'000
        // still fits, so a larger cache list is what fails.
        test::makeFile(internal + u"/content_bundles/qv/eng/40/audio/1.mp3"_s,
                       QByteArray(700'000, 'a'));
        test::makeFile(internal + u"/content_cache/ab12.mp3"_s, "cached");
        test::makeFile(internal + u"/content_cache/manifest.json"_s, "{}");
        test::makeFile(internal + u"/catalog_cache.enc"_s, "catalogue");
        test::makeFile(internal + u"/recordings/take.m4a"_s, "not content");
    }

    ResourceMigrationOutcome move(const ResourceMigrationRequest& request) {
        ResourceMigration migration(
            {.preferences = profile.preferences(),
             .storage = storage,
             .activity = activity,
             .clock = clock,
             .isCancelled = [this] { return isCancelled(); },
             .onProgress = [this](qint64 copied,
                                  qint64 total) { progress.append({copied, total}); },
             .changeRoot = [this] { return changeRoot(); },
             .mergeCacheManifests =
                 [this](QString dest, QString source) {
                     merges.append({dest, source});
                     // Runs inside the merge step, so a test can do the real merge here or alter
                     // the folders before the migration goes on.
                     if (afterCopy) {
                         afterCopy();
                     }
                     return readyTask();
                 }});
        activity.begin();
        auto outcome = test::await(migration.run(request));
        activity.end();
        return outcome;
    }

    /// A move to a place that takes no file beyond `bytes`, as a full card does.
    ResourceMigrationOutcome moveWithin(rlim_t bytes, const ResourceMigrationRequest& request) {
        // The limit is a local so that it spans the whole move; files the test needs beyond that
        // size must be written before this call.
        const test::FileSizeLimit full(bytes);
        EXPECT_TRUE(full.isSet());
        return move(request);
    }

    [[nodiscard]] ResourceMigrationRequest toCard(std::optional<qint64> free = {}) const {
        return {.sourceContentRoot = internal,
                .destContentRoot = cardRoot,
                .destParentPath = card,
                .destKind = ResourceStorageKind::custom,
                .destFreeBytes = free};
    }
    // The source is cardRoot, which the constructor leaves unwritten, so a test has to fill it
    // first, for instance by a move to the card.
    [[nodiscard]] ResourceMigrationRequest toInternal(std::optional<qint64> free = {}) const {
        return {.sourceContentRoot = cardRoot,
                .destContentRoot = internal + u'/',
                .destParentPath = internal,
                .destKind = ResourceStorageKind::internal,
                .destFreeBytes = free};
    }

    QCoro::Task<> changeRoot() {
        // Counted before the hook and the failure, so an attempt that throws is counted too.
        ++rootChanges;
        if (onRootChange) {
            onRootChange();
        }
        if (failRootChange) {
            // This is no coroutine, so the exception leaves the call itself and not the awaiting
            // of a returned task.
            throw std::runtime_error("The catalogue could not reload");
        }
        return readyTask();
    }

    // Worked out afresh from the preferences and folders, not from the storage member, so it shows
    // what was persisted.
    QString activeRoot() {
        return orvelResourceRootDirectory(profile.preferences(), profile.folders());
    }

    // Must stay above internal and card, whose initialisers read it; members are initialised in
    // the order of declaration.
    test::TempProfile profile;
    ResourceStorageState storage;
    ResourceMigrationActivity activity;
    const SystemClock clock{};
    const QString internal = profile.folders().orvelApplicationSupportDirectory();
    const QString card = profile.outsidePath(u"card"_s);
    const QString cardRoot = card + u"/orvel_resources"_s;
    // Looked up again at every query, so a hook may replace it in the middle of a move to cancel
    // from that point.
    std::function<bool()> isCancelled = [] { return false; };
    std::function<void()> afterCopy;
    std::function<void()> onRootChange;
    bool failRootChange = false;
    int rootChanges = 0;
    QList<std::pair<qint64, qint64>> progress;
    // Destination first, then source, in the order of the merge callback's arguments.
    QList<std::pair<QString, QString>> merges;
};

} // namespace orvel
