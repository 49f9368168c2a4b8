#pragma once

#include "services/backup/auto_backup_service.h"
#include "services/backup/backend/cloud_config.h"

#include <QHash>
#include <QObject>
#include <QSslCertificate>

namespace orvel {

class AppLifecycle;
class ConnectivityProvider;
class NetworkMonitor;
class OrvelAppState;
class PreferenceStore;

/// Runs the automatic cloud backup while the shell is shown, when the backend is configured and
/// an identity exists: it hands over every project whose content changed, and drains the queue at
/// the start and whenever the application is resumed.
class CloudBackupAutomation : public QObject {
public:
    struct Dependencies {
        ManagedCloudBackupCloudConfig config;
        OrvelAppState& state;
        PreferenceStore& preferences;
        ManagedCloudBackupShared shared;
        /// The install's session; none when `config` is not configured.
        ManagedCloudBackupSessionService* session;
        ConnectivityProvider& connectivity;
        NetworkMonitor& network;
        AppLifecycle& lifecycle;
        QList<QSslCertificate> extraAuthorities;
    };

    explicit CloudBackupAutomation(Dependencies dependencies);
    ~CloudBackupAutomation() override;

    /// Disposes what ran before, and starts afresh when the backend and an identity are there.
    void start();
    void stop();

    [[nodiscard]] ManagedCloudBackupAutoBackupService* service() const { return _service.get(); }

private:
    QCoro::Task<> build(int generation);
    void scheduleChangedProjects();

    Dependencies _dependencies;
    std::unique_ptr<ManagedCloudBackupAutoBackupService> _service;
    /// Disposed services wait here for the end of what they had begun.
    std::vector<std::unique_ptr<ManagedCloudBackupAutoBackupService>> _retired;
    QHash<QString, QString> _fingerprints;
    int _generation = 0;
};

} // namespace orvel
