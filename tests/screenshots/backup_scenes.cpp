/*
 * Takes pictures of the backup sheet and its status in three ways: with states saved by hand, with
 * an export whose audio cannot be read, and with real backup runs against a local backend. The
 * live scene goes through enrolment, a failed upload, a retry, and work done offline and sent
 * later. Its clock and backend are shared between runs, so progress is measured against counts
 * read just before each step. Each stage waits for the backend or the stored state to change
 * before its picture.
 */
#include "app/cloud_backup_automation.h"
#include "app/main_window.h"
#include "platform/desktop/network_monitor.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screenshots/scene.h"
#include "services/backup/auto_backup_service.h"
#include "services/backup/backup_state_service.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/context/navigator.h"
#include "views/kit/controls/button.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// Builds the record of a project whose cloud backup is on and last succeeded now. The backup's
// project id is made from the pending count, so 0 gives "bp-0" and 3 gives "bp-3"; two projects
// with equal counts would share an id. An empty error stands for no failure.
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
    // The store is initialised before the first state is saved to it below.
    states.initialize();
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    std::ignore = app->find(app.l10n().backupRecoveryCloudActivateButton());
    shoot(u"backup-cloud-activate"_s);
    app->click(app.l10n().backupRecoveryCloudActivateButton());
    std::ignore = app->find(app.l10n().backupRecoveryCloudUnavailable());
    shoot(u"backup-cloud-unavailable"_s);
    app->goBack();

    ProjectStore& projects = app.state().projects();
    // Kept before the second project is created, so that this one can be made active again and the
    // status goes on showing its state.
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

    // Replaces the state saved for the same project above; the count of 2 has to match the text
    // looked for next.
    states.saveState(first, enrolledState(app, 2));
    std::ignore = app->find(app.l10n().backupRecoveryCloudPendingUploads(2));
    shoot(u"backup-status-pending"_s);
    // An empty set of connections means offline. The saved state still has its 2 pending uploads,
    // so only the network has changed between the two pictures.
    app.network.setKinds({});
    std::ignore = app->find(app.l10n().cloudBackupOfflineTooltip());
    shoot(u"backup-status-offline"_s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    std::ignore = app->find(app.l10n().cloudBackupPausedOffline());
    shoot(u"backup-cloud-offline"_s);
    app->goBack();
    // The connection returns before the error is saved, so that the next status shows the error
    // and not the lost network.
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

// A package saved without a take and a voice note whose audio could not be read, which it names.
const Scene exportWithoutATake("backup-export-unreadable", [](TestApp& app, const Shoot& shoot) {
    TranslationRecording take = makeTake(u"rec_1"_s);
    take.label = u"Morning"_s;
    // It opens, and fails as it is read, as a file on a damaged disk does.
    take.filePath = u"/proc/self/mem"_s;
    app.addTake(take);
    // The voice note below hangs on this second take, so the export meets one unreadable take and
    // one unreadable note on a different take.
    app.addTake(makeTake(u"rec_2"_s));
    RefineComment voice = makeComment(u"voice"_s, u"rec_2"_s);
    voice.audioPath = u"/proc/self/mem"_s;
    app.state().comments().addRefineComment(voice);
    const QString target = app.profile.outsidePath(u"stick/team.orvel-backup"_s);
    // The target's folder has to exist before the export writes into it.
    QDir().mkpath(QFileInfo(target).path());
    // Set before the export is started, as the answer the save dialog will give.
    app.fileDialogs.saveTargets = {target};
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::local);
    app->click(app.l10n().exportLabel());
    app->click(app.l10n().exportDestinationSaveButton());
    // Any message in the snack bar ends the wait, whatever it says; the picture shows which one
    // came.
    std::ignore = waitUntil([&app] { return !app.snackBarText().isEmpty(); });
    app->settle();
    shoot(u"backup-export-unreadable"_s);
});

/// The clock and backend of the live scene, which outlive the applications of its languages.
ManualClock& liveClock() {
    // Made at the first call and kept until the program ends, so its time runs on from one
    // application to the next and does not start over.
    static ManualClock clock;
    return clock;
}

StandInBackend& liveBackend() {
    // Building the backend calls liveClock first, so the clock is complete before the backend and,
    // as statics are destroyed in reverse order, goes after it.
    static StandInBackend backend(liveClock());
    return backend;
}

// A function and not a constant, so that the backend starts when the options are asked for and its
// address is read then. The call to heal clears a failure that an earlier run may have left
// switched on.
TestAppOptions liveOptions() {
    liveBackend().heal();
    return {.clock = &liveClock(),
            .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                liveBackend().baseUrl().toString(), {}, liveBackend().anonKey()),
            .trustsTestServers = true};
}

// Empty when the store is not initialised yet as well as when it has no state for the active
// project, so callers test the result before they read it.
std::optional<CloudBackupState> activeState(const TestApp& app) {
    ManagedCloudBackupStateService& states = app.context().backup.cloud.states;
    if (!states.isInitialized()) {
        return std::nullopt;
    }
    return states.stateForLocalProject(app.state().projects().activeProjectId());
}

/// Whether the automatic backup has nothing under way or waiting, and its state says so.
bool hasSentEverything(const TestApp& app) {
    // Both sides are needed. A stored state can show 0 pending uploads while a new take still
    // waits for its backup, in which case backupDue keeps this false. Without a service or a state
    // the answer is false too.
    const ManagedCloudBackupAutoBackupService* backups = app.context().cloudBackup.service();
    const auto state = activeState(app);
    return backups && !backups->isRunning() && !backups->backupDue() && !backups->retryDue() &&
           state && state->pendingUploadCount == 0 && state->lastError.isEmpty();
}

/// Says what a screen reader or the keyboard alone would miss in the window as it shows now.
void report(const TestApp& app, const QString& where) {
    const AccessibleReading reading = readAccessibly(app.window());
    for (const QString& fault :
         reading.faults + tabbingFaults(app.driver(), app.window(), reading.reachable)) {
        // Faults are only logged, so the scene goes on to its picture; require, in contrast, stops
        // the program.
        qWarning().noquote() << where << "accessibility:" << fault;
    }
}

void require(bool condition, const char* what) {
    if (!condition) {
        // qFatal ends the whole program, so no later scene runs after a failed condition.
        qFatal("backup-live: %s", what);
    }
}

const Scene live(
    "backup-live",
    [](TestApp& app, const Shoot& shoot) {
        StandInBackend& backend = liveBackend();
        // The backend keeps its checkpoints between languages. If an earlier run left 4, this run
        // waits for a fifth; comparing with 0 would be true at once.
        const qsizetype confirmedBefore = backend.confirmedCheckpoints().size();
        app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
        std::ignore = app->find(app.l10n().backupRecoveryCloudActivateButton());
        app->click(app.l10n().backupRecoveryCloudActivateButton());
        require(
            waitUntil([&] { return backend.confirmedCheckpoints().size() > confirmedBefore; }, 60s),
            "the first checkpoint was not confirmed");
        // The backend's confirmation comes before the application has recorded it, so the state is
        // waited for separately before the picture.
        require(waitUntil(
                    [&] {
                        const auto state = activeState(app);
                        return state && state->lastSuccessfulBackupAt &&
                               state->pendingUploadCount == 0;
                    },
                    60s),
                "the first backup was not recorded");
        drainEvents();
        shoot(u"backup-live-enrolled"_s);
        app->goBack();
        std::ignore = app->find(app.l10n().backupRecoveryCloudReady());
        shoot(u"backup-live-status-ready"_s);

        // Switched on before the take is added, so that its upload meets the failure. It lasts
        // until heal is called.
        backend.failAlways(u"put"_s, {.status = 503, .body = R"({"error":"storage busy"})"});
        app.addTake(makeTake(u"rec_live_1"_s));
        // This clock moves only when told to, so the automatic backup's wait passes through this
        // step and not through waiting.
        liveClock().advance(61s);
        require(waitUntil(
                    [&] {
                        const auto state = activeState(app);
                        return state && !state->lastError.isEmpty();
                    },
                    60s),
                "the failed upload was not recorded");
        std::ignore = app->find(app.l10n().backupRecoveryCloudNeedsAttention());
        report(app, u"failed"_s);
        shoot(u"backup-live-status-failed"_s);
        app->click(app.l10n().backupRecoveryCloudNeedsAttention());
        std::ignore = app->find(app.l10n().backupRecoveryCloudTab());
        drainEvents();
        shoot(u"backup-live-sheet-failed"_s);

        backend.heal();
        // A person takes a moment to come back and try again.
        liveClock().advance(5s);
        // Read after the failure and before the retry, so that only a checkpoint confirmed from
        // here on counts as the retry's success.
        const qsizetype confirmedAfterFailure = backend.confirmedCheckpoints().size();
        auto* main = app.window().findChild<Button*>(u"cloudBackupMainButton"_s);
        require(main != nullptr, "no main button");
        // The keyboard alone: round to the button and press it.
        for (int step = 0; step < 40 && QApplication::focusWidget() != main; ++step) {
            app->press(Qt::Key_Tab);
        }
        require(QApplication::focusWidget() == main, "the keyboard never reached the button");
        app->press(Qt::Key_Return);
        require(
            waitUntil([&] { return backend.confirmedCheckpoints().size() > confirmedAfterFailure; },
                      60s),
            "the retried checkpoint was not confirmed");
        // Asks only that the error is gone. Uploads may still be pending here, and they are sent
        // in the steps below.
        require(waitUntil(
                    [&] {
                        const auto state = activeState(app);
                        return state && state->lastError.isEmpty();
                    },
                    60s),
                "the retry was not recorded");
        // A busy button still takes the focus, and is enabled: only its spinner says it works.
        require(waitUntil([&] { return !main->isBusy(); }, 60s), "the sheet stayed busy");
        drainEvents();
        shoot(u"backup-live-sheet-retried"_s);
        // What failed before is tried again once its wait is over.
        liveClock().advance(300s);
        require(waitUntil(
                    [&] {
                        // The clock moves one more second at each poll, so that a wait begun after
                        // the large step above also runs out.
                        liveClock().advance(1s);
                        return hasSentEverything(app);
                    },
                    60s),
                "the failed uploads were not tried again");
        drainEvents();
        shoot(u"backup-live-sheet-sent"_s);

        app.network.setKinds({});
        std::ignore = app->find(app.l10n().cloudBackupPausedOffline());
        shoot(u"backup-live-sheet-offline"_s);
        app->goBack();
        // Added while offline, so this take has to wait; the status is then read with the sheet
        // closed.
        app.addTake(makeTake(u"rec_live_2"_s));
        liveClock().advance(61s);
        std::ignore = app->find(app.l10n().cloudBackupOfflineTooltip());
        shoot(u"backup-live-status-offline"_s);
        // Read before the connection returns, because a checkpoint confirmed in between would
        // otherwise be counted as already there and the wait would miss it.
        const qsizetype confirmedOffline = backend.confirmedCheckpoints().size();
        app.network.setKinds({ConnectionKind::wifi});
        require(waitUntil([&] { return backend.confirmedCheckpoints().size() > confirmedOffline; },
                          60s),
                "what waited offline was not sent once back online");
        // Back online, the queue that waited is drained while the take added offline is still
        // being packed: only once both are sent is the backup up to date.
        require(waitUntil([&] { return hasSentEverything(app); }, 60s),
                "what waited offline was not all sent");
        std::ignore = app->find(app.l10n().backupRecoveryCloudReady());
        report(app, u"back online"_s);
        shoot(u"backup-live-status-back"_s);
    },
    liveOptions);

} // namespace
} // namespace orvel::test
