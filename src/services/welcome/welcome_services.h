#pragma once

#include "l10n/localization.h"
#include "services/backup/sheet/cloud_backup_services.h"
#include "services/welcome/starter_download.h"
#include "services/welcome/welcome_recovery.h"

namespace orvel {

class AppFolders;
class BibleModeService;
class Clock;
class FileDelivery;
class FileDialogs;
class IdentityService;
class OrvelAppState;
class PreferenceStore;
class ScreenWakeService;
class SpeechServices;

/// What the first run's flows work with.
struct WelcomeServices {
    Localization& localization;
    OrvelAppState& state;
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
    WelcomeRecoveryServices recovery;
    /// For the offer to back the first project up to the cloud.
    CloudBackupServices cloudBackup;
    /// Hands the identity code on to the organisation that backs the project up.
    FileDelivery& fileDelivery;

    [[nodiscard]] const AppLocalizations& l10n() const { return localization.l10n(); }
};

} // namespace orvel
