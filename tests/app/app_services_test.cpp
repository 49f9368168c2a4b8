#include "app/main_window.h"
#include "platform/desktop/network_monitor.h"
#include "providers/projects/project_store.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/migration/resource_storage_location.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/get_content/get_content_services.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "services/system/connectivity_provider.h"
#include "services/system/handoff_staging.h"
#include "support/app/test_app.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "views/context/app_lifecycle.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace orvel {
namespace {

TEST(AppServices, AnotherActiveProjectStopsWhatPlays) {
    test::TestApp app;
    PlaybackCoordinator& coordinator = app.context().translate.playback.coordinator();
    ProjectStore& projects = app.state().projects();

    coordinator.activate(u"card"_s);
    projects.setActiveProject(projects.activeProjectId());
    EXPECT_TRUE(coordinator.isOwner(u"card"_s)) << "the same project again";

    projects.createProject(test::makeProject(u"project-2"_s));
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);

    coordinator.activate(u"card"_s);
    projects.setActiveProject(u"project-1"_s);
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);
}

TEST(AppServices, ChoosesAndShowsTheContentFolderThroughTheDesktop) {
    test::TestApp app;
    const QString chosen = app.profile.outsidePath(u"card"_s);
    ASSERT_TRUE(QDir().mkpath(chosen));
    app.fileDialogs.folders = {chosen};
    const auto storage = app.context().makeStorageLocation();

    EXPECT_EQ(test::await(storage->pickCustomDesktopPath(u"Change location"_s, {})), chosen);
    storage->revealActiveRoot(test::await(storage->loadSnapshot()));
    EXPECT_EQ(app.desktop.revealed, QStringList{chosen + u"/orvel_resources"_s});
}

/// The media cache, the sweep of key term recordings, the comments, the catalogue's look at the
/// bundle folders and the network's state are for later screens: they wait for the window to paint
/// its first one, and no longer than a while when it never does.
TEST(AppServices, StartsWhatNoFirstScreenShowsOnceTheFirstScreenIsPainted) {
    test::TestApp app({.opensWindow = false});
    app.stop();
    const auto staleShare = [&app] {
        const QDir temporary(app.profile.folders().orvelTempDirectory());
        return test::makeFile(temporary.filePath(u"%1/%2/a"_s.arg(
            shareStagingName,
            QString::number((SystemClock().now() - 5h).microsecondsSinceEpoch()))));
    };
    const QString stale = staleShare();
    // A bundle copied into the library by other means, which only a look at the folders finds.
    const QString copiedBundle = app.profile.supportPath(u"content_bundles/pub/eng/1"_s);
    test::makeFile(copiedBundle + u"/manifest.json"_s,
                   R"({"publisher": "pub", "languageCode": "eng", "bookNumber": 1,
                       "version": "3"})");
    test::makeFile(copiedBundle + u"/book.json"_s, "{}");
    // An old recording of a key term that no term names.
    QFile orphan(test::makeFile(app.profile.supportPath(u"project_key_terms/orphan.m4a"_s)));
    ASSERT_TRUE(orphan.open(QFile::ReadWrite));
    orphan.setFileTime((SystemClock().now() - 1h).toDateTime(), QFile::FileModificationTime);
    orphan.close();
    app.network.setKinds({ConnectionKind::none});
    app.start();
    ASSERT_EQ(app.window().phase(), StartupPhase::tabs);
    // As when the window becomes active before its first screen is painted.
    emit app.context().lifecycle.resumed();
    const ContentCacheProvider& cache = app.context().contentCache;
    const CatalogService& catalog = app.context().catalog;
    const OrvelAppState& state = app.state();
    const ConnectivityProvider& connectivity = app.context().getContent.services.connectivity;
    EXPECT_FALSE(test::waitUntil(
        [&] {
            return cache.isInitialized() || catalog.isInitialized() ||
                   !catalog.installedBundles().isEmpty() || !orphan.exists() ||
                   state.isInitialLoadDone() || !connectivity.isOnline();
        },
        500ms));
    EXPECT_TRUE(catalog.hasStoredState());
    EXPECT_FALSE(app.window().hasShownFirstFrame());

    test::await(app.window().open());
    ASSERT_TRUE(test::waitUntil([&app] { return app.window().hasShownFirstFrame(); }));
    EXPECT_TRUE(test::waitUntil([&] { return cache.isInitialized() && !QFile::exists(stale); }));
    EXPECT_TRUE(test::waitUntil([&] { return !orphan.exists(); }));
    EXPECT_TRUE(test::waitUntil([&] { return !connectivity.isOnline(); }));
    // The comments are the last of the stored records to be read.
    EXPECT_TRUE(test::waitUntil([&] { return state.isInitialLoadDone(); }));
    EXPECT_TRUE(test::waitUntil([&] {
        return catalog.isInitialized() && catalog.installedBundles().value(u"pub-eng-1"_s) == "3";
    }));

    app.stop();
    const QString unseen = staleShare();
    app.start();
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.context().contentCache.isInitialized() && !QFile::exists(unseen); }));
    EXPECT_FALSE(app.window().isVisible());
}

/// What earlier runs left in the temporary folder goes also while the start waits on a page that is
/// no screen of tabs, such as while the secrets wait for a password.
TEST(AppServices, SweepsOldSharedFilesWithoutAFirstScreen) {
    test::TestApp app;
    app.stop();
    const QDir temporary(app.profile.folders().orvelTempDirectory());
    const QString stale = test::makeFile(temporary.filePath(u"%1/%2/a"_s.arg(
        shareStagingName, QString::number((SystemClock().now() - 5h).microsecondsSinceEpoch()))));
    app.secrets.unreadable = true;
    app.start();
    ASSERT_EQ(app.window().phase(), StartupPhase::unreadable);

    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(stale); }));
    EXPECT_FALSE(app.window().hasShownFirstFrame());
    EXPECT_FALSE(app.context().contentCache.isInitialized());
}

/// A sweep that starts while a file opened at launch is being imported, or an export is staging,
/// takes only what earlier runs left: the work of this run may have made its folder well before
/// the sweep got its turn, and touched nothing there since.
TEST(AppServices, TheStartsSweepLeavesTheWorkFoldersOfThisRun) {
    test::ManualClock clock(SystemClock().now());
    test::TestApp app({.clock = &clock, .opensWindow = false});
    app.stop();
    const QDir temporary(app.profile.folders().orvelTempDirectory());
    const QString abandoned = temporary.filePath(resourcePackImportWorkPrefix + u"old"_s);
    ASSERT_TRUE(QDir().mkpath(abandoned));
    std::filesystem::last_write_time(abandoned.toStdString(),
                                     std::filesystem::file_time_type::clock::now() - 1h);
    app.start();
    const QStringList ofThisRun = {
        QFileInfo(test::makeFile(temporary.filePath(resourcePackImportWorkPrefix + u"new/a"_s)))
            .path(),
        QFileInfo(stageExportFile(app.profile.folders(), u"project.orvel"_s, "staged")).path(),
    };
    clock.advance(1min);

    ASSERT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(abandoned); }));
    EXPECT_FALSE(app.window().hasShownFirstFrame());
    for (const QString& folder : ofThisRun) {
        EXPECT_TRUE(QFileInfo::exists(folder)) << folder;
    }
}

/// The files are stamped by the computer's own clock, which the application's need not follow, as
/// under a clock that a user set apart from the computer's: the sweep tells an earlier run's work
/// from this run's by the stamps' clock all the same.
TEST(AppServices, TheStartsSweepTellsTheRunsByTheClockThatStampsTheFiles) {
    for (const std::chrono::hours apart : {-26h, 39h}) {
        test::ManualClock clock(SystemClock().now() + apart);
        test::TestApp app({.clock = &clock, .opensWindow = false});
        app.stop();
        const QDir temporary(app.profile.folders().orvelTempDirectory());
        const QString abandoned =
            QFileInfo(stageExportFile(app.profile.folders(), u"old.orvel"_s, "staged")).path();
        for (const QString& path : {abandoned, abandoned + u"/old.orvel"_s}) {
            std::filesystem::last_write_time(path.toStdString(),
                                             std::filesystem::file_time_type::clock::now() - 1h);
        }
        app.start();
        const QString ofThisRun =
            QFileInfo(stageExportFile(app.profile.folders(), u"new.orvel"_s, "staged")).path();

        EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(abandoned); }))
            << apart.count();
        EXPECT_TRUE(QFileInfo::exists(ofThisRun)) << apart.count();
    }
}

} // namespace
} // namespace orvel
