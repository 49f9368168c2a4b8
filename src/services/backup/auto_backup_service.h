#pragma once

#include "platform/network/http_client.h"
#include "services/backup/clock_alarm.h"
#include "services/backup/cloud_backup_service.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

namespace orvel {

class ConnectivityProvider;
class ManagedCloudBackupSessionService;
class NetworkMonitor;
struct ManagedCloudBackupCloudConfig;
enum class ConnectionKind;

/// Whether the current connections allow an upload under a project's policy. Any actual
/// connection does, for both policies.
[[nodiscard]] bool isManagedCloudBackupConnectionAllowed(CloudBackupNetworkPolicy policy,
                                                         const QList<ConnectionKind>& kinds);

/// Backs changed projects up without being asked: a minute after the last change, every changed
/// project whose backup is enabled and active. It drains the upload queue when asked, when the
/// connection returns, and again whenever a failed upload is due for its retry. Uploads that the
/// backend refused because the project's session was lost go through once it is bound again.
class ManagedCloudBackupAutoBackupService : public QObject {
public:
    static constexpr std::chrono::seconds debounce{60};
    static constexpr qsizetype uploadLimit = 10;
    static constexpr qsizetype drainLimit = 10;

    struct Operations {
        /// The identity, or none.
        std::function<QCoro::Task<std::optional<DeviceIdentity>>()> identity;
        std::function<QCoro::Task<ManagedCloudBackupManualBackupResult>(Project, DeviceIdentity,
                                                                        qsizetype)>
            backUp;
        std::function<QCoro::Task<ManagedCloudBackupUploadWorkerResult>(qsizetype)> drain;
        /// Binds a project that the backend refused to this session to it again; none: never.
        std::function<QCoro::Task<>(QString localProjectId, DeviceIdentity)> reconnect{};
    };

    struct Dependencies {
        ManagedCloudBackupStateService& states;
        ManagedCloudBackupUploadQueueService& queue;
        ConnectivityProvider& connectivity;
        NetworkMonitor& network;
        const Clock& clock;
        /// How long the timers sleep before they look at the clock again.
        std::chrono::milliseconds clockCheck = std::chrono::seconds(1);
    };

    ManagedCloudBackupAutoBackupService(Dependencies dependencies, Operations operations);
    ~ManagedCloudBackupAutoBackupService() override;

    /// The service over the backend of `config`, with a backup graph and a drain worker of its
    /// own that pauses while offline, and the install's `session`, which must outlive it.
    /// `config` must be configured.
    [[nodiscard]] static std::unique_ptr<ManagedCloudBackupAutoBackupService>
    fromCloudConfig(const ManagedCloudBackupCloudConfig& config,
                    ManagedCloudBackupSessionService& session,
                    ManagedCloudBackupProjectAccessors accessors, ManagedCloudBackupShared shared,
                    Dependencies dependencies, HttpClient::Options http = {});

    void scheduleProjectBackup(const Project& project);
    /// Schedules those of `projects` whose last change was never backed up, as the run that made
    /// it ended within the wait: their state still shows the backup that the change marked, and
    /// the queue holds nothing of theirs. For a start, before the first drain counts the queue.
    void scheduleUnsentBackups(const QList<Project>& projects);
    void drainNow();
    [[nodiscard]] bool isPausedForOffline() const;
    /// Final: every entry point does nothing afterwards, and transfers under way are ended.
    void dispose();

    /// When the debounce ends; none while nothing waits.
    [[nodiscard]] std::optional<Timestamp> backupDue() const { return _debounce.due(); }
    /// When the next retry of the queue is due; none while nothing waits.
    [[nodiscard]] std::optional<Timestamp> retryDue() const { return _retry.due(); }
    [[nodiscard]] bool isRunning() const { return _running || _drains > 0; }

private:
    struct Graph;

    QCoro::Task<> markProjectPending(QString localProjectId);
    void scheduleTimer();
    QCoro::Task<> runPendingBackups();
    QCoro::Task<bool> runProjectBatch(QList<Project> batch);
    void putBack(const QList<Project>& projects);
    /// While a change of the project waits for its backup, its state shows a pending upload.
    void holdPending(const QString& localProjectId);
    void releasePending(const QString& localProjectId);
    void recordFailure(const QString& localProjectId, const QString& message);
    [[nodiscard]] bool canUploadNow(CloudBackupNetworkPolicy policy) const;
    QCoro::Task<> runDrain();
    /// Whether a project that the backend refused to this session waits with uploads.
    [[nodiscard]] bool hasRefusedUploads() const;
    [[nodiscard]] bool waitsForReconnect(const CloudBackupState& state) const;
    /// Binds those projects again; whether any is.
    QCoro::Task<bool> reconnectRefusedProjects();
    void scheduleRetry();
    void handleConnectivityChanged();

    Dependencies _dependencies;
    Operations _operations;
    std::unique_ptr<Graph> _graph;
    QPointer<ConnectivityProvider> _connectivity;
    OrderedMap<QString, Project> _pending;
    /// The projects of `_pending` and of the batch under way, until each is backed up or dropped.
    QSet<QString> _held;
    ClockAlarm _debounce;
    ClockAlarm _retry;
    bool _running = false;
    /// Drains under way; a resume and a due retry may overlap.
    int _drains = 0;
    bool _disposed = false;
    bool _lastOnline = true;
};

} // namespace orvel
