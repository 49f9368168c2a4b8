#pragma once

#include "app/main_window.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backup_state_service.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "views/context/navigator.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

namespace orvel::test {

/// The backup and recovery sheet of a whole application with a stand-in backend, and the ways of
/// filling and opening it that its tests share.
class BackupSheetTest : public testing::Test {
protected:
    TestAppOptions withBackend() {
        return {.clock = &_clock,
                .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                    _backend.baseUrl().toString(), {}, _backend.anonKey()),
                .trustsTestServers = true};
    }

    static QString headerTooltip(const TestApp& app) {
        QWidget* button = app->tryFind(u"cloudBackupStatus"_s);
        return button ? button->toolTip() : QString();
    }

    /// Adds a project made by `creator`, or by this identity when none is given, and leaves the
    /// active project as it was.
    static void addProject(TestApp& app, const QString& id, const QString& name,
                           std::optional<QString> creator = std::nullopt) {
        ProjectStore& projects = app.state().projects();
        const QString active = projects.activeProjectId();
        projects.createProject(
            {.id = id,
             .name = name,
             .creatorFingerprint = creator.value_or(app.state().identities().localFingerprint())});
        projects.setActiveProject(active);
    }

    /// A second project, "Luke", and both projects backed up to the cloud.
    static void addSecondBackedUpProject(TestApp& app) {
        const QString first = app.state().projects().activeProjectId();
        addProject(app, u"second"_s, u"Luke"_s);
        ManagedCloudBackupStateService& states = app.context().backup.cloud.states;
        states.initialize();
        for (const QString& id : {first, u"second"_s}) {
            states.saveState(id, {.projectId = u"bp-"_s + id,
                                  .orgId = u"org"_s,
                                  .creatorFingerprint = app.state().identities().localFingerprint(),
                                  .enabled = true});
        }
    }

    /// Opens the cloud tab of a narrow window over two backed-up projects, and waits until it
    /// counts both chosen.
    static void showNarrowCloudTab(TestApp& app) {
        addSecondBackedUpProject(app);
        app->resize(360, 560);
        app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
        ASSERT_TRUE(app->waitFor(app.l10n().backupRecoverySelected(2, 2)));
        app->settle();
    }

    /// Enrols the project `id` with the backend, as this identity's to back up.
    void enrol(TestApp& app, const QString& id) {
        app.context().backup.cloud.states.saveState(
            id, {.projectId = _backend.addProject(id),
                 .orgId = _backend.orgId(),
                 .creatorFingerprint = app.state().identities().localFingerprint(),
                 .enabled = true});
    }

    /// Saves a recovery package to a stick from the information sheet, and returns where.
    static QString saveRecoveryPackageToDevice(TestApp& app) {
        const QString target = app.profile.outsidePath(u"stick/team.orvel-backup"_s);
        QDir().mkpath(QFileInfo(target).path());
        app.fileDialogs.saveTargets = {target};
        app->click(app.l10n().infoTooltip());
        app->click(app.l10n().backupRecoveryButton());
        app->clickWhenReady(app.l10n().exportLabel());
        app->click(app.l10n().exportDestinationSaveButton());
        return target;
    }

    static void activate(TestApp& app) {
        app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
        app->clickWhenReady(app.l10n().backupRecoveryCloudActivateButton());
        ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudActivatedMessage()));
        app->goBack();
    }

    ManualClock _clock;
    StandInBackend _backend{_clock};
};

} // namespace orvel::test
