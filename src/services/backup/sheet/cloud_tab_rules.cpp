/*
 * Decides what the Cloud tab lists, allows and says, purely from the values passed in.
 * CloudTab::derive goes from the identity's approval to the listed projects, then to the selected
 * ones with their states, and from these to what the buttons may do. The labels and the look are
 * read from the same states by checks in a fixed order, where the first match wins.
 */
#include "services/backup/sheet/cloud_tab_rules.h"

#include "l10n/app_localizations.h"
#include "services/backup/backup_eligibility.h"
#include "utils/text.h"

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

bool isEligibleOwnedProject(const Project& project, const QString& fingerprint) {
    return ManagedCloudBackupEligibilityService::checkProject(fingerprint, project).allowed;
}

bool hasError(const CloudBackupState& state) {
    return !isBlank(state.lastError);
}

} // namespace

bool hasCompleteCloudBackupEnrollment(const CloudBackupState* state) {
    return state && state->hasIdentifiers();
}

bool offersCloudTab(const Project* active) {
    return active && !active->isDeleted() && active->projectType != ProjectType::resource;
}

QList<Project> cloudAvailableProjects(const QList<Project>& projects,
                                      const CloudBackupStates& states, const QString& fingerprint,
                                      bool includeEligible) {
    QList<Project> available;
    for (const Project& project : projects) {
        // An enrollment is enough by itself, so an enrolled project stays in the list even where
        // the eligibility check would refuse it. Without one, a project needs both includeEligible
        // and that check.
        const bool enrolled =
            !project.isDeleted() && hasCompleteCloudBackupEnrollment(states.find(project.id));
        if (enrolled || (includeEligible && isEligibleOwnedProject(project, fingerprint))) {
            available.append(project);
        }
    }
    return available;
}

QSet<QString> defaultSelectedCloudProjectIds(const QList<Project>& projects, const Project* active,
                                             const CloudBackupStates& states,
                                             const QString& fingerprint) {
    const bool approved =
        ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity(fingerprint, states);
    // An active project still to be enrolled is chosen alone. With A and B enrolled and C active
    // and eligible, an approval gives just C; without the approval the result is A and B.
    if (approved && active && !hasCompleteCloudBackupEnrollment(states.find(active->id)) &&
        isEligibleOwnedProject(*active, fingerprint)) {
        return {active->id};
    }
    QSet<QString> ids;
    for (const Project& project : cloudAvailableProjects(projects, states, fingerprint, false)) {
        ids.insert(project.id);
    }
    return ids;
}

CloudTab CloudTab::derive(const CloudTabInputs& inputs) {
    CloudTab tab;
    const bool approved = ManagedCloudBackupStateService::hasLocalCloudBackupApprovalForIdentity(
        inputs.fingerprint, inputs.states);
    // Until the states are loaded, an enrolled project would look like one to enrol.
    if (inputs.active && !inputs.initializing && !approved &&
        !hasCompleteCloudBackupEnrollment(inputs.states.find(inputs.active->id))) {
        tab.enablingTarget = inputs.active;
    }
    // Without an active project the list stays empty, and so does the selection, which rules out
    // backing up and turning off as well.
    if (inputs.active) {
        tab.listed =
            cloudAvailableProjects(inputs.projects, inputs.states, inputs.fingerprint, approved);
    }
    for (const Project& project : tab.listed) {
        // Chosen ids that are not listed are passed over. A listed project may have no state yet,
        // so selectedStates can be shorter than selected, and the two must not be paired by index.
        if (inputs.selection.contains(project.id)) {
            tab.selected.append(project);
            if (const CloudBackupState* state = inputs.states.find(project.id)) {
                tab.selectedStates.append(*state);
            }
        }
    }
    tab.canAct =
        !inputs.initializing && !inputs.exporting && !inputs.busy && !inputs.projects.isEmpty();
    tab.canBackUp = tab.canAct && !tab.selected.isEmpty() && inputs.online;
    // Never offered together with turning cloud backup on. Through canBackUp it also needs a
    // selection and a connection.
    tab.canTurnOff = !tab.enablingTarget && tab.canBackUp &&
                     std::ranges::any_of(tab.selectedStates, &CloudBackupState::isActive);
    // The sizes are compared because all_of looks only at the states there are: with two projects
    // selected and one state, the tab is not settled, however good that state is. The first check
    // is needed because two empty lists would pass the others.
    tab.settled = !tab.selected.isEmpty() && tab.selectedStates.size() == tab.selected.size() &&
                  std::ranges::all_of(tab.selectedStates, [](const CloudBackupState& state) {
                      return state.isActive() && !state.requiresAuthRebind && !hasError(state) &&
                             state.pendingUploadCount <= 0 && state.lastSuccessfulBackupAt;
                  });
    return tab;
}

QString projectCloudBackupLabel(const AppLocalizations& l10n, const CloudBackupState* state,
                                const BackupTimeFormatter& formatTime) {
    if (!state) {
        return l10n.backupRecoveryCloudNotSetUp();
    }
    // Comes before the error check, so a project whose backup is off is shown as not active even
    // if its state still holds an error.
    if (!state->isActive()) {
        return l10n.backupRecoveryCloudNotActive();
    }
    if (hasError(*state)) {
        return l10n.backupRecoveryCloudNeedsAttention();
    }
    if (state->requiresAuthRebind) {
        return l10n.backupRecoveryCloudReconnectRequired();
    }
    if (state->pendingUploadCount > 0) {
        return l10n.backupRecoveryCloudPendingUploads(state->pendingUploadCount);
    }
    if (!state->lastSuccessfulBackupAt) {
        return l10n.backupRecoveryCloudReady();
    }
    return l10n.backupRecoveryCloudLastBackup(formatTime(*state->lastSuccessfulBackupAt));
}

QString cloudSummaryLabel(const AppLocalizations& l10n, const BackupTimeFormatter& formatTime,
                          qsizetype selectedProjects,
                          const QList<CloudBackupState>& selectedStates) {
    // The number of projects is passed apart from the states, since a project without a state
    // would otherwise go unnoticed.
    if (selectedProjects == 0) {
        return l10n.backupRecoveryCloudNoEligibleProjects();
    }
    if (selectedStates.isEmpty()) {
        return l10n.backupRecoveryCloudNotSetUp();
    }
    // Unlike the label of a single project, the summary looks for errors first, in inactive states
    // too, so one troubled project is not hidden by the others.
    if (std::ranges::any_of(selectedStates, hasError)) {
        return l10n.backupRecoveryCloudNeedsAttention();
    }
    if (std::ranges::any_of(selectedStates, &CloudBackupState::requiresAuthRebind)) {
        return l10n.backupRecoveryCloudReconnectRequired();
    }
    // A stored count is read as it stands: one below zero adds nothing, and the sum stops at the
    // largest count instead of wrapping round to none.
    qint64 pending = 0;
    for (const CloudBackupState& state : selectedStates) {
        const qint64 count = std::max<qint64>(state.pendingUploadCount, 0);
        // Compared by subtraction, because adding first could already overflow, which is undefined
        // for signed numbers. Counts of 3, -2 and 4 bring the sum to 3, 3 and then 7.
        pending = count > std::numeric_limits<qint64>::max() - pending
                      ? std::numeric_limits<qint64>::max()
                      : pending + count;
    }
    if (pending > 0) {
        return l10n.backupRecoveryCloudPendingUploads(pending);
    }
    // Reached only when nothing waits to be uploaded. Two states for three selected projects give
    // 2 and 3.
    if (selectedStates.size() < selectedProjects) {
        return l10n.backupRecoveryCloudPartialSetup(selectedStates.size(), selectedProjects);
    }
    if (std::ranges::none_of(selectedStates, &CloudBackupState::isActive)) {
        return l10n.backupRecoveryCloudNotActive();
    }
    // The newest backup speaks for the whole selection: times of 9:00, none and 11:00 give 11:00.
    // Only when no state has a time does the label say ready.
    std::optional<Timestamp> latest;
    for (const CloudBackupState& state : selectedStates) {
        if (state.lastSuccessfulBackupAt && (!latest || *state.lastSuccessfulBackupAt > *latest)) {
            latest = state.lastSuccessfulBackupAt;
        }
    }
    return latest ? l10n.backupRecoveryCloudLastBackup(formatTime(*latest))
                  : l10n.backupRecoveryCloudReady();
}

CloudSummaryLook cloudSummaryLook(const QList<CloudBackupState>& selectedStates, bool settled) {
    if (std::ranges::any_of(selectedStates, [](const CloudBackupState& state) {
            return hasError(state) || state.requiresAuthRebind;
        })) {
        return CloudSummaryLook::error;
    }
    // Taken from the caller because it depends on the number of selected projects, which the
    // states alone do not tell.
    if (settled) {
        return CloudSummaryLook::complete;
    }
    return std::ranges::any_of(selectedStates, &CloudBackupState::isActive)
               ? CloudSummaryLook::active
               : CloudSummaryLook::inactive;
}

QString cloudBackupButtonLabel(const AppLocalizations& l10n, bool statusIsError,
                               const QList<CloudBackupState>& selectedStates) {
    if (statusIsError) {
        return l10n.retryButton();
    }
    // none_of is true for an empty list, so a selection without any state gets the button that
    // enables cloud backup. One active state is enough for the ordinary label.
    return std::ranges::none_of(selectedStates, &CloudBackupState::isActive)
               ? l10n.backupRecoveryCloudEnableButton()
               : l10n.backupRecoveryCloudButton();
}

} // namespace orvel
