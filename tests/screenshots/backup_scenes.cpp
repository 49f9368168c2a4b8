#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screenshots/scene.h"
#include "services/backup/backup_state_service.h"
#include "views/context/navigator.h"

namespace orvel::test {
namespace {

CloudBackupState enrolledState(const TestApp& app, qint64 pending, const QString& error = {}) {
    return {.projectId = u"bp-"_s + QString::number(pending),
            .orgId = u"org-support"_s,
            .creatorFingerprint = app.state().identities().localFingerprint(),
            .enabled = true,
            .lastSuccessfulBackupAt = app.context().clock.now(),
            .pendingUploadCount = pending,
            .lastError = error};
}

const Scene cloud("backup-cloud", [](TestApp& app, const Shoot& shoot) {
    ManagedCloudBackupStateService& states = app.context().backup.cloud.states;
    states.initialize();
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    std::ignore = app->find(app.l10n().backupRecoveryCloudActivateButton());
    shoot(u"backup-cloud-activate"_s);
    app->click(app.l10n().backupRecoveryCloudActivateButton());
    std::ignore = app->find(app.l10n().backupRecoveryCloudUnavailable());
    shoot(u"backup-cloud-unavailable"_s);
    app->goBack();

    ProjectStore& projects = app.state().projects();
    const QString first = projects.activeProjectId();
    projects.createProject({.id = u"project-2"_s,
                            .name = u"Luke"_s,
                            .creatorFingerprint = app.state().identities().localFingerprint()});
    projects.setActiveProject(first);
    states.saveState(first, enrolledState(app, 0));
    states.saveState(u"project-2"_s, enrolledState(app, 3));
    std::ignore = app->find(app.l10n().backupRecoveryCloudReady());
    shoot(u"backup-status-ready"_s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    std::ignore = app->find(app.l10n().backupRecoveryCloudButton());
    shoot(u"backup-cloud-projects"_s);
    app->click(app.l10n().backupRecoveryCloudButton());
    std::ignore = app->find(app.l10n().retryButton());
    shoot(u"backup-cloud-retry"_s);
    app->goBack();

    states.saveState(first, enrolledState(app, 2));
    std::ignore = app->find(app.l10n().backupRecoveryCloudPendingUploads(2));
    shoot(u"backup-status-pending"_s);
    app.network.setKinds({});
    std::ignore = app->find(app.l10n().cloudBackupOfflineTooltip());
    shoot(u"backup-status-offline"_s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    std::ignore = app->find(app.l10n().cloudBackupPausedOffline());
    shoot(u"backup-cloud-offline"_s);
    app->goBack();
    app.network.setKinds({ConnectionKind::wifi});

    states.saveState(first, enrolledState(app, 1, u"503 Signed upload failed"_s));
    std::ignore = app->find(app.l10n().backupRecoveryCloudNeedsAttention());
    shoot(u"backup-status-attention"_s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::local);
    std::ignore = app->find(app.l10n().exportLabel());
    shoot(u"backup-local"_s);
    app->click(app.l10n().backupRecoveryCloudTab());
    std::ignore = app->find(app.l10n().backupRecoveryCloudNeedsAttention());
    shoot(u"backup-cloud-attention"_s);
});

} // namespace
} // namespace orvel::test
