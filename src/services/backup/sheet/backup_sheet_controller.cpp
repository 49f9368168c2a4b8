/*
 * Runs the cloud actions of one open sheet and holds the values its Cloud tab is worked out from.
 * Changes of the backup states and of connectivity come in through signals, presses through the
 * setters and coroutines, and what they alter is announced with changed(), after which cloudTab()
 * derives the tab afresh. An action first checks its conditions, then does its work between
 * beginAction and endAction, whose busy flag keeps out a second action and edits of the selection.
 * How it went is left as a status line. A failed backup is also remembered by project, so that a
 * later success can take its line away.
 */
#include "services/backup/sheet/backup_sheet_controller.h"

#include "l10n/app_localizations.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/backup_eligibility.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/sheet/cloud_backup_error_message.h"
#include "services/security/identity_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logBackupSheet, "orvel.backup.sheet")

} // namespace

BackupSheetController::BackupSheetController(CloudBackupServices services, OrvelAppState& state,
                                             const AppLocalizations& l10n)
    : _services(std::move(services)), _state(state), _l10n(l10n) {
    // The signal tells only of changes after the connection is made, so the present value is read
    // here. Without it, _online would keep its default of true on a device that is offline when
    // the sheet opens.
    _online = _services.connectivity.isOnline();
    connect(&_services.states, &ManagedCloudBackupStateService::changed, this,
            &BackupSheetController::reloadStates);
    connect(&_services.connectivity, &ConnectivityProvider::changed, this,
            &BackupSheetController::followConnectivity);
}

BackupSheetController::~BackupSheetController() = default;

QCoro::Task<> BackupSheetController::initialize() {
    try {
        co_await guarded(this, _services.identity.initialize());
        _services.states.ensureInitialized();
    } catch (const std::exception& error) {
        // The sheet stays usable with what could be loaded.
        qCWarning(logBackupSheet) << "Cloud backup states could not be loaded:" << error.what();
    }
    // Also reached after a failed load, when loadedStates may give an empty set. The states have
    // to be in place before the next call, which works the first selection out from them.
    _states = loadedStates();
    _selection = defaultSelectedCloudProjectIds(_state.projects().projects(),
                                                _state.projects().activeProject(), _states,
                                                _state.identities().localFingerprint());
    // Cleared last: until now cloudTab() is told that the sheet is initializing, and so offers no
    // action on states or a selection that are not there yet.
    _initializing = false;
    emit changed();
}

void BackupSheetController::setExporting(bool exporting) {
    if (_exporting != exporting) {
        _exporting = exporting;
        emit changed();
    }
}

std::optional<Project> BackupSheetController::cloudTabProject() const {
    const Project* active = _state.projects().activeProject();
    // Hands out a copy, so that the caller does not depend on a pointer into the project store.
    return offersCloudTab(active) ? std::make_optional(*active) : std::nullopt;
}

CloudTab BackupSheetController::cloudTab() const {
    return CloudTab::derive({.projects = _state.projects().projects(),
                             .active = cloudTabProject(),
                             .states = _states,
                             .fingerprint = _state.identities().localFingerprint(),
                             .selection = _selection,
                             .initializing = _initializing,
                             .exporting = _exporting,
                             .busy = _busy,
                             .online = _online});
}

void BackupSheetController::setSelected(const QString& projectId, bool selected) {
    // The selection stands still while a package is written or a cloud action runs. A press in
    // that time is dropped without a signal.
    if (_exporting || _busy) {
        return;
    }
    if (selected) {
        _selection.insert(projectId);
    } else {
        _selection.remove(projectId);
    }
    emit changed();
}

// Adds to the selection instead of replacing it: with A chosen, passing B and C leaves A, B and C.
// One signal covers the whole list.
void BackupSheetController::selectAll(const QList<Project>& projects) {
    if (!_exporting && !_busy) {
        for (const Project& project : projects) {
            _selection.insert(project.id);
        }
        emit changed();
    }
}

void BackupSheetController::deselectAll(const QList<Project>& projects) {
    if (!_exporting && !_busy) {
        for (const Project& project : projects) {
            _selection.remove(project.id);
        }
        emit changed();
    }
}

// An empty selection or a running action returns without a word, being offline leaves a plain
// line, and a missing identity or backend leaves an error. Nothing is awaited before beginAction,
// so no other action can start between the busy check and the flag.
QCoro::Task<> BackupSheetController::backUpToCloud() {
    if (_selection.isEmpty() || _exporting || _busy) {
        co_return;
    }
    if (!_online) {
        setStatus(_l10n.cloudBackupPausedOffline());
        co_return;
    }
    const std::optional<DeviceIdentity> identity = _services.identity.identity();
    if (!identity) {
        setStatus(_l10n.backupRecoveryNoIdentity(), true);
        co_return;
    }
    // Has to come before the backup, which asks for a connection at once; connect may be called
    // only when the backend is configured.
    if (!_services.isConfigured) {
        setStatus(_l10n.backupRecoveryCloudUnavailable(), true);
        co_return;
    }
    beginAction();
    QList<Project> chosen;
    // Selected ids whose project is no longer in the store drop out here. The store's order, not
    // that of the unordered set, becomes the order of the backups.
    for (const Project& project : _state.projects().projects()) {
        if (_selection.contains(project.id)) {
            chosen.append(project);
        }
    }
    // The selection can hold projects that may not be backed up. Those without an enrollment pass
    // only if this identity has an approval and the project is eligible.
    chosen = cloudAvailableProjects(chosen, _states, _state.identities().localFingerprint(),
                                    hasApproval());
    if (chosen.isEmpty()) {
        setStatus(_l10n.backupRecoveryCloudNoEligibleProjects(), true);
    } else {
        // The ids are noted before the list is moved away, because the failure below still has to
        // name the projects.
        QStringList tried;
        for (const Project& project : chosen) {
            tried.append(project.id);
        }
        try {
            co_await guarded(this, runBackUp(std::move(chosen), *identity));
        } catch (const std::exception& error) {
            qCWarning(logBackupSheet) << "Cloud backup failed:" << error.what();
            setBackupFailed(cloudBackupFailedMessage(_l10n, std::current_exception()), tried);
        }
    }
    // Needed even when nothing was eligible, as beginAction has already set the busy flag.
    endAction();
}

QCoro::Task<> BackupSheetController::runBackUp(QList<Project> projects, DeviceIdentity identity) {
    const CloudBackupTally tally =
        co_await guarded(this, backUpProjects(_services, std::move(projects), std::move(identity),
                                              _l10n.backupRecoveryCloudNoEligibleProjects(),
                                              _l10n.backupRecoveryCloudUnknownError()));
    // With no success at all, the first failure is put into words and thrown, so that
    // backUpToCloud shows it as an error and remembers the projects. The fallback serves a tally
    // without any failure, as an empty list would give.
    if (tally.successes == 0) {
        throw ManagedCloudBackupManualBackupException(cloudBackupErrorMessage(
            _l10n, tally.firstError ? tally.firstError
                                    : std::make_exception_ptr(CloudBackupStateError(
                                          QStringLiteral("Cloud backup failed")))));
    }
    // A failure outweighs a waiting upload. With two projects backed up, one of them queued, and a
    // third refused, the line is given 2 and 3 and says nothing of the queue.
    if (tally.failures > 0) {
        setStatus(
            _l10n.backupRecoveryCloudPartial(tally.successes, tally.successes + tally.failures));
    } else if (tally.queued) {
        setStatus(_l10n.backupRecoveryCloudQueued(tally.successes));
    } else {
        setStatus(_l10n.backupRecoveryCloudComplete(tally.successes));
    }
}

// Works on the given project alone, whatever is selected, and asks for no earlier approval. The
// eligibility check takes the place of the filter that backUpToCloud applies to its list.
QCoro::Task<> BackupSheetController::activateCloudBackup(Project project) {
    if (_exporting || _busy) {
        co_return;
    }
    if (!_online) {
        setStatus(_l10n.cloudBackupActivateOffline());
        co_return;
    }
    const std::optional<DeviceIdentity> identity = _services.identity.identity();
    if (!identity) {
        setStatus(_l10n.backupRecoveryNoIdentity(), true);
        co_return;
    }
    if (!ManagedCloudBackupEligibilityService::checkProject(identity->fingerprint, project)
             .allowed) {
        setStatus(_l10n.backupRecoveryCloudNoEligibleProjects(), true);
        co_return;
    }
    if (!_services.isConfigured) {
        setStatus(_l10n.backupRecoveryCloudUnavailable(), true);
        co_return;
    }
    beginAction();
    // Kept aside because the project is moved into the backup, while success and failure both need
    // its id afterwards.
    const QString projectId = project.id;
    try {
        co_await guarded(this, backUpOverNewConnection(_services, std::move(project), *identity,
                                                       _l10n.backupRecoveryCloudUnknownError()));
        // Written straight to the set, since setSelected refuses changes while _busy is set.
        _selection.insert(projectId);
        setStatus(_l10n.backupRecoveryCloudActivatedMessage());
    } catch (const std::exception& error) {
        qCWarning(logBackupSheet) << "Cloud backup could not be turned on:" << error.what();
        setBackupFailed(cloudBackupFailedMessage(_l10n, std::current_exception()), {projectId});
    }
    endAction();
}

// Works on stored states only, so it asks for neither a connection nor an identity.
QCoro::Task<> BackupSheetController::disableCloudBackup() {
    if (_exporting || _busy) {
        co_return;
    }
    QStringList targets;
    for (const Project& project : _state.projects().projects()) {
        // Only ids are kept, not these pointers: a change reported by the state service runs
        // reloadStates, which replaces the _states they lead into.
        const CloudBackupState* state = _states.find(project.id);
        if (_selection.contains(project.id) && state && state->isActive()) {
            targets.append(project.id);
        }
    }
    if (targets.isEmpty()) {
        co_return;
    }
    beginAction();
    try {
        // Nothing is sent: the backend keeps what it has, and nothing more goes to it.
        for (const QString& id : targets) {
            // A throw ends the loop with the earlier projects already turned off. endAction
            // reloads the states, so that the tab follows what was really done.
            _services.states.disableProject(id);
        }
        setStatus(_l10n.backupRecoveryCloudDisabledMessage());
    } catch (const std::exception& error) {
        qCWarning(logBackupSheet) << "Cloud backup could not be turned off:" << error.what();
        setStatus(_l10n.backupRecoveryCloudUnknownError(), true);
    }
    endAction();
}

bool BackupSheetController::hasApproval() const {
    return ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity(
        _state.identities().localFingerprint(), _states);
}

CloudBackupStates BackupSheetController::loadedStates() const {
    return _services.states.isInitialized() ? _services.states.statesByLocalProjectId()
                                            : CloudBackupStates();
}

void BackupSheetController::reloadStates() {
    _states = loadedStates();
    if (backedUpSinceFailure()) {
        // The count is carried over while text and error flag fall back to empty. If it restarted,
        // a repeated line could look like the one before: after answer 4 is cleared, the next line
        // must be 5.
        _status = {.answer = _status.answer};
        _failedBackups.clear();
    }
    emit changed();
}

// One project with a newer backup is enough. If the failure was noted with a last backup at 10:00,
// a state that still says 10:00 keeps the line and one that says 10:05 removes it. Where there was
// no backup before, any time counts.
bool BackupSheetController::backedUpSinceFailure() const {
    for (auto failed = _failedBackups.cbegin(); failed != _failedBackups.cend(); ++failed) {
        const CloudBackupState* state = _states.find(failed.key());
        const std::optional<Timestamp>& before = failed.value();
        if (state && state->lastSuccessfulBackupAt &&
            (!before || *state->lastSuccessfulBackupAt > *before)) {
            return true;
        }
    }
    return false;
}

void BackupSheetController::followConnectivity() {
    const bool online = _services.connectivity.isOnline();
    if (online != _online) {
        _online = online;
        emit changed();
    }
}

void BackupSheetController::setStatus(const QString& text, bool isError) {
    _status = {.text = text, .isError = isError, .answer = _status.answer + 1};
    // The noted projects belong to the line just replaced. If they stayed, a later backup of one
    // of them would wipe out the new line.
    _failedBackups.clear();
    emit changed();
}

void BackupSheetController::setBackupFailed(const QString& text, const QStringList& projectIds) {
    // Has to run before the projects are noted, because setStatus empties _failedBackups.
    setStatus(text, true);
    // Asked of the service, as _states may be older. An outdated time here would make a backup
    // from before the failure look like a later success.
    const CloudBackupStates states = loadedStates();
    for (const QString& id : projectIds) {
        const CloudBackupState* state = states.find(id);
        _failedBackups.insert(id, state ? state->lastSuccessfulBackupAt : std::nullopt);
    }
}

void BackupSheetController::beginAction() {
    // Each call needs its endAction, which is what clears the flag; until then the actions and the
    // selection setters return early.
    _busy = true;
    _status = {.answer = _status.answer};
    _failedBackups.clear();
    emit changed();
}

void BackupSheetController::endAction() {
    // A failed reload must not leave this function, or _busy would stay set and block the sheet.
    // The last known states are kept instead.
    try {
        _services.states.ensureInitialized();
        // Set directly and not through reloadStates, so that the line the action has just left is
        // not put to the test here.
        _states = loadedStates();
    } catch (const std::exception& error) {
        qCWarning(logBackupSheet) << "Cloud backup states could not be reloaded:" << error.what();
    }
    _busy = false;
    emit changed();
}

} // namespace orvel
