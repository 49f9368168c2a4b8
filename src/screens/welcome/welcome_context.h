#pragma once

#include "screens/welcome/starter_download.h"
#include "services/backup/sheet/cloud_backup_services.h"
#include "services/readers/refresh/installed_content.h"
#include "services/welcome/welcome_recovery.h"
#include "views/context/view_context.h"

namespace orvel {

class AppFolders;
class BibleModeService;
class Clock;
class FileDelivery;
class FileDialogs;
class IdentityService;
class PreferenceStore;
class ScreenWakeService;
class SpeechServices;

/// What the first run's welcome uses.
struct WelcomeContext : ViewContext {
    const Clock& clock;
    IdentityService& identity;
    BibleModeService& bibleMode;
    SpeechServices& speech;
    ScreenWakeService& screenWake;
    /// For an export of another recording tool to start from.
    FileDialogs& fileDialogs;
    PreferenceStore& preferences;
    const AppFolders& folders;
    /// The content that a first run in the hidden mode may offer to download.
    StarterDownloadServices starterDownload{};
    /// The installed Bible text, whose sections the first download offers.
    const InstalledContent& content;
    WelcomeRecoveryServices recovery;
    /// For the offer to back the first project up to the cloud.
    CloudBackupServices cloudBackup;
    /// Hands the identity code on to the organisation that backs the project up.
    FileDelivery& fileDelivery;
};

} // namespace orvel
