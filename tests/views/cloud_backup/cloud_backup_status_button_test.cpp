/*
 * Checks how the cloud backup state is shown to the user, from the bare choice of icon and tooltip
 * up to a button and a sheet controller that follow live changes. The first test hands states
 * straight to the choosing function. The others run a test app, change its backup states, its
 * network or its open collection, and wait until the change shows.
 */
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/sheet/backup_sheet_controller.h"
#include "support/app/test_app.h"
#include "views/cloud_backup/cloud_backup_status_button.h"
#include "views/context/navigator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(CloudBackupStatusLook, ShowsTheFirstThingThatNeedsTheUser) {
    const AppLocalizations l10n;
    const CloudBackupState ready{.projectId = u"bp"_s, .orgId = u"org"_s, .enabled = true};
    // The states overlap on purpose. This one has an error and also needs a rebind, and the error
    // must win; further down, a rebind wins over being offline, and being offline wins over three
    // waiting uploads.
    CloudBackupState broken = ready;
    broken.lastError = u"503"_s;
    broken.requiresAuthRebind = true;
    CloudBackupState rebind = ready;
    rebind.requiresAuthRebind = true;
    CloudBackupState pending = ready;
    pending.pendingUploadCount = 3;
    const struct {
        CloudBackupState state;
        bool online;
        Icon icon;
        QString tooltip;
    } cases[] = {
        {broken, true, Icon::ErrorOutline, l10n.backupRecoveryCloudNeedsAttention()},
        {rebind, false, Icon::CloudSync, l10n.backupRecoveryCloudReconnectRequired()},
        {pending, false, Icon::CloudOff, l10n.cloudBackupOfflineTooltip()},
        {pending, true, Icon::CloudUpload, l10n.backupRecoveryCloudPendingUploads(3)},
        {ready, true, Icon::CloudDone, l10n.backupRecoveryCloudReady()},
    };
    for (const auto& [state, online, icon, tooltip] : cases) {
        const auto look = cloudBackupStatusLook(l10n, &state, online);
        ASSERT_TRUE(look) << tooltip;
        EXPECT_EQ(look->icon, icon) << tooltip;
        EXPECT_EQ(look->tooltip, tooltip);
    }
    // A backup that is turned off or paused gives no look at all, even online, so the button has
    // nothing to show.
    for (const CloudBackupState& hidden :
         {ready.copyWith({.enabled = false}),
          ready.copyWith({.enrollmentStatus = CloudBackupEnrollmentStatus::paused})}) {
        EXPECT_FALSE(cloudBackupStatusLook(l10n, &hidden, true));
    }
    EXPECT_FALSE(cloudBackupStatusLook(l10n, nullptr, true));
}

TEST(CloudBackupStatusButton, FollowsTheActiveProjectAndHidesForACollection) {
    test::TestApp app;
    ManagedCloudBackupStateService& states = app.context().backup.cloud.states;
    states.initialize();
    EXPECT_FALSE(app->shows(u"cloudBackupStatus"_s));
    // The state is kept under project-1, the id that the collection below also lists, while the
    // projectId inside the state is a different one.
    states.saveState(u"project-1"_s, {.projectId = u"bp"_s, .orgId = u"org"_s, .enabled = true});
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudReady()));
    // An empty set of connection kinds means offline.
    app.network.setKinds({});
    EXPECT_TRUE(app->waitFor(app.l10n().cloudBackupOfflineTooltip()));

    CollectionStore& collections = app.state().collections();
    collections.createCollection(
        {.id = u"c1"_s, .name = u"Team"_s, .projectIds = {u"project-1"_s}});
    collections.enterCollectionView(u"c1"_s);
    EXPECT_TRUE(app->waitForGone(u"cloudBackupStatus"_s));
    collections.exitCollectionView();
    EXPECT_TRUE(app->waitFor(u"cloudBackupStatus"_s));
    app->click(u"cloudBackupStatus"_s);
    EXPECT_TRUE(app->waitFor(u"backupCloudTab"_s));
}

TEST(BackupSheetController, RedrawsOnlyWhenTheConnectionReallyChanged) {
    test::TestApp app;
    BackupSheetController controller(app.context().backup.cloud, app.state(), app.l10n());
    test::await(controller.initialize());
    QSignalSpy changes(&controller, &BackupSheetController::changed);
    // Still online, though now on mobile data: the provider tells, the sheet has nothing to redraw.
    app.network.setKinds({ConnectionKind::mobile});
    // Lets a late signal arrive before the count, or a needless redraw could go unseen.
    app->settle();
    EXPECT_EQ(changes.count(), 0);
    app.network.setKinds({});
    // The count was still 0 after the move to mobile data, so this one signal comes from losing
    // the connection.
    EXPECT_TRUE(test::waitUntil([&] { return changes.count() == 1; }));
    EXPECT_FALSE(controller.isOnline());
}

} // namespace
} // namespace orvel
