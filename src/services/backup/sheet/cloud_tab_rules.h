#pragma once

#include "models/projects/project.h"
#include "services/backup/backup_state_service.h"

#include <QSet>

#include <functional>
#include <optional>

// What the backup sheet shows of cloud backup, derived afresh from the projects, their stored
// backup states, the selection and what is under way.
namespace orvel {

class AppLocalizations;

using CloudBackupStates = ManagedCloudBackupStateService::States;
/// Writes the time of a backup for the user.
using BackupTimeFormatter = std::function<QString(Timestamp)>;

/// Both of the backend's ids of the project are there.
[[nodiscard]] bool hasCompleteCloudBackupEnrollment(const CloudBackupState* state);
/// Whether the sheet has a Cloud tab while this project is active.
[[nodiscard]] bool offersCloudTab(const Project* active);

/// The projects, in their order, that are live and enrolled, and with `includeEligible` also those
/// that this identity may enrol.
[[nodiscard]] QList<Project> cloudAvailableProjects(const QList<Project>& projects,
                                                    const CloudBackupStates& states,
                                                    const QString& fingerprint,
                                                    bool includeEligible);

/// Only the active project when it is the one to enrol next, else every enrolled live project.
[[nodiscard]] QSet<QString> defaultSelectedCloudProjectIds(const QList<Project>& projects,
                                                           const Project* active,
                                                           const CloudBackupStates& states,
                                                           const QString& fingerprint);

struct CloudTabInputs {
    QList<Project> projects;
    /// The active project, when the Cloud tab is offered for it.
    std::optional<Project> active;
    CloudBackupStates states;
    QString fingerprint;
    QSet<QString> selection;
    bool initializing = false;
    bool exporting = false;
    bool busy = false;
    bool online = true;
};

enum class CloudSummaryLook { inactive, active, complete, error };

/// What the Cloud tab shows and allows.
struct CloudTab {
    /// The project that the tab offers to turn cloud backup on for, in place of the list.
    std::optional<Project> enablingTarget;
    QList<Project> listed;
    QList<Project> selected;
    QList<CloudBackupState> selectedStates;
    bool canAct = false;
    bool canBackUp = false;
    bool canTurnOff = false;
    /// Every selected project is backed up, with nothing waiting and nothing wrong.
    bool settled = false;

    [[nodiscard]] static CloudTab derive(const CloudTabInputs& inputs);
};

/// The line under a project in the list.
[[nodiscard]] QString projectCloudBackupLabel(const AppLocalizations& l10n,
                                              const CloudBackupState* state,
                                              const BackupTimeFormatter& formatTime);
[[nodiscard]] QString cloudSummaryLabel(const AppLocalizations& l10n,
                                        const BackupTimeFormatter& formatTime,
                                        qsizetype selectedProjects,
                                        const QList<CloudBackupState>& selectedStates);
[[nodiscard]] CloudSummaryLook cloudSummaryLook(const QList<CloudBackupState>& selectedStates,
                                                bool settled);
/// The main button's text while there is no project to turn cloud backup on for.
[[nodiscard]] QString cloudBackupButtonLabel(const AppLocalizations& l10n, bool statusIsError,
                                             const QList<CloudBackupState>& selectedStates);

} // namespace orvel
