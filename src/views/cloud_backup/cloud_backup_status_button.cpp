/*
 * Turns the backup state of the active project into an icon, a colour and a tooltip, or hides the
 * button when there is nothing to tell. Changes of backup state, connection, app state and
 * language all lead to the same refresh, which reads everything anew and keeps nothing between
 * calls.
 */
#include "views/cloud_backup/cloud_backup_status_button.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "services/backup/backup_state_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/label.h"

namespace orvel {

// The first matching case wins: an error hides a needed reconnect, which hides being offline,
// which hides the uploads. With 3 uploads pending and no connection the look is CloudOff; the 3
// are named once the connection is back.
std::optional<CloudBackupStatusLook> cloudBackupStatusLook(const AppLocalizations& l10n,
                                                           const CloudBackupState* activeState,
                                                           bool isOnline) {
    if (!activeState || !activeState->isActive()) {
        return std::nullopt;
    }
    // Light tones, which read on the app bar's colour.
    if (!isBlank(activeState->lastError)) {
        return CloudBackupStatusLook{Icon::ErrorOutline, colors::red200,
                                     l10n.backupRecoveryCloudNeedsAttention()};
    }
    if (activeState->requiresAuthRebind) {
        return CloudBackupStatusLook{Icon::CloudSync, colors::amber,
                                     l10n.backupRecoveryCloudReconnectRequired()};
    }
    if (!isOnline) {
        return CloudBackupStatusLook{Icon::CloudOff, colors::grey300,
                                     l10n.cloudBackupOfflineTooltip()};
    }
    if (activeState->pendingUploadCount < 1) {
        return CloudBackupStatusLook{Icon::CloudDone, colors::green300,
                                     l10n.backupRecoveryCloudReady()};
    }
    return CloudBackupStatusLook{
        Icon::CloudUpload, colors::amber,
        l10n.backupRecoveryCloudPendingUploads(activeState->pendingUploadCount)};
}

// The context is kept by reference, here and in the tap action, so it must outlive the button.
CloudBackupStatusButton::CloudBackupStatusButton(const CloudBackupContext& app)
    : IconButton(
          {.icon = Icon::CloudDone,
           .onTap = [&app] { app.navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud); }}),
      _app(app) {
    setObjectName(u"cloudBackupStatus"_s);
    connect(&app.cloud.states, &ManagedCloudBackupStateService::changed, this,
            &CloudBackupStatusButton::refresh);
    connect(&app.cloud.connectivity, &ConnectivityProvider::changed, this,
            &CloudBackupStatusButton::refresh);
    onStateChange(app, this, Topic::projects | Topic::activeProject | Topic::collections,
                  [this] { refresh(); });
    app.ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
    // The icon given to the base is a placeholder until this first refresh, which may also hide
    // the button.
    refresh();
}

void CloudBackupStatusButton::refresh() {
    const Project* active = _app.state.projects().activeProject();
    const ManagedCloudBackupStateService& states = _app.cloud.states;
    std::optional<CloudBackupState> state;
    // `state` stays empty without an active project, while a collection is viewed, or before the
    // service is initialized. The look is then none.
    if (active && !_app.state.collections().isViewingCollection() && states.isInitialized()) {
        state = states.stateForLocalProject(active->id);
    }
    const auto look = cloudBackupStatusLook(_app.l10n(), state ? &*state : nullptr,
                                            _app.cloud.connectivity.isOnline());
    setShown(*this, look.has_value());
    // Without a look the old icon and tooltip stay set, unseen, until a later refresh replaces
    // them.
    if (look) {
        setIcon(look->icon);
        setColor(look->color);
        setTooltip(look->tooltip);
    }
}

} // namespace orvel
