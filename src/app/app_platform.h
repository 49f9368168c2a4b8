#pragma once

#include "platform/folders/app_folders.h"
#include "services/backup/backend/cloud_config.h"
#include "services/content/migration/resource_storage_location.h"
#include "services/system/device_capability_service.h"

#include <QSslCertificate>
#include <QStringList>

#include <optional>

namespace orvel {

class AudioDevices;
class Clock;
class DesktopShell;
class FileDialogs;
class NetworkMonitor;
class SecureStore;
class SpeechDevices;
class WakeLock;

/// The system that one install of the application runs on. All of it outlives the application.
struct AppPlatform {
    AppFolders folders;
    const Clock& clock;
    /// Need not be open yet.
    PreferenceStore& preferences;
    SecureStore& secrets;
    AudioDevices& audio;
    SpeechDevices& speech;
    FileDialogs& fileDialogs;
    DesktopShell& desktop;
    WakeLock& wakeLock;
    NetworkMonitor& network;
    DeviceProbes deviceProbes;
    QStringList unlockDigests;
    /// Where the packaged data files are; by default, inside the program.
    QString packagedDataRoot = QStringLiteral(":/");
    /// The host of the content catalogue; the build's setting when none.
    std::optional<QString> catalogHost{};
    /// The backend of cloud backup; the build's settings when none.
    std::optional<ManagedCloudBackupCloudConfig> cloudBackup{};
    /// Certificate authorities that the application's connections trust besides the system's.
    QList<QSslCertificate> extraAuthorities{};
    /// How the places for resources are found and measured; the system's where left empty.
    ResourceStorageOperations resourceStorageOperations{};
    /// Makes the colours that new projects get the same each time; random when none.
    std::optional<quint32> projectColorSeed{};
};

} // namespace orvel
