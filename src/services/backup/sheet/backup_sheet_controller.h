#pragma once

#include "services/backup/sheet/cloud_backup_services.h"
#include "services/backup/sheet/cloud_tab_rules.h"
#include "utils/task.h"

#include <QObject>
#include <QPointer>

namespace orvel {

class AppLocalizations;
class OrvelAppState;

/// A line that an action leaves on the Cloud tab.
struct CloudStatus {
    QString text;
    bool isError = false;
    /// Counts the lines left, so that a press that leaves the same line again is told apart.
    quint64 answer = 0;

    bool operator==(const CloudStatus&) const = default;
};

/// The state of one open backup and recovery sheet: the projects chosen for the cloud, their
/// loaded backup states, what is under way, and the cloud actions.
class BackupSheetController : public QObject {
    Q_OBJECT

public:
    BackupSheetController(CloudBackupServices services, OrvelAppState& state,
                          const AppLocalizations& l10n);
    ~BackupSheetController() override;

    /// Loads the identity and the states, then chooses the first selection.
    [[nodiscard]] QCoro::Task<> initialize();

    [[nodiscard]] bool isInitializing() const { return _initializing; }
    [[nodiscard]] bool isExporting() const { return _exporting; }
    /// Set by the Local tab while it writes a recovery package.
    void setExporting(bool exporting);
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] bool isOnline() const { return _online; }
    [[nodiscard]] const CloudStatus& status() const { return _status; }
    [[nodiscard]] const CloudBackupStates& states() const { return _states; }
    [[nodiscard]] const QSet<QString>& selection() const { return _selection; }

    /// The active project, when the sheet has a Cloud tab for it.
    [[nodiscard]] std::optional<Project> cloudTabProject() const;
    [[nodiscard]] CloudTab cloudTab() const;

    void setSelected(const QString& projectId, bool selected);
    void selectAll(const QList<Project>& projects);
    void deselectAll(const QList<Project>& projects);

    [[nodiscard]] QCoro::Task<> backUpToCloud();
    [[nodiscard]] QCoro::Task<> activateCloudBackup(Project project);
    [[nodiscard]] QCoro::Task<> disableCloudBackup();

signals:
    void changed();

private:
    [[nodiscard]] bool hasApproval() const;
    [[nodiscard]] CloudBackupStates loadedStates() const;
    void reloadStates();
    void followConnectivity();
    void setStatus(const QString& text, bool isError = false);
    /// Shows the failure of backing up `projectIds`.
    void setBackupFailed(const QString& text, const QStringList& projectIds);
    [[nodiscard]] bool backedUpSinceFailure() const;
    void beginAction();
    void endAction();
    [[nodiscard]] QCoro::Task<> runBackUp(QList<Project> projects, DeviceIdentity identity);

    CloudBackupServices _services;
    OrvelAppState& _state;
    const AppLocalizations& _l10n;
    CloudBackupStates _states;
    QSet<QString> _selection;
    CloudStatus _status;
    /// The projects whose backup the shown failure is about, each with its last backup then: the
    /// failure stands only until one of them is backed up after all, by whatever backup.
    QHash<QString, std::optional<Timestamp>> _failedBackups;
    bool _initializing = true;
    bool _exporting = false;
    bool _busy = false;
    bool _online = true;
};

} // namespace orvel
