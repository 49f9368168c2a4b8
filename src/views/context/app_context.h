#pragma once

#include "views/kit/ui.h"

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class AppLifecycle;
class AudioDevices;
class BibleModeService;
class CatalogService;
class ContentCacheService;
class Clock;
class ConnectivityProvider;
class DesktopQuitBarrier;
class DesktopShell;
class DeviceCapabilityService;
class DivisionPassageService;
class EmergencyDeleteService;
class EndUserTermsStore;
class FileDelivery;
class FileDialogs;
class HttpClient;
class IdentityService;
class Navigator;
class OrvelAppState;
class PlaybackServices;
class PreferenceStore;
class ResourceMigrationActivity;
class ResourceStorageLocationService;
class ResourceStorageState;
class ScreenWakeService;
class SensitiveAssetService;
class SpeechServices;
class TermAudioFolders;
struct RecordingServices;

/// Everything that a screen reaches of the application. There is one for the window, and it
/// outlives every view: keep a `const AppContext&`. A flow may take a copy.
struct AppContext {
    Ui ui;
    Navigator& navigator;
    AppLifecycle& lifecycle;

    OrvelAppState& state;
    PreferenceStore& preferences;
    SensitiveAssetService& packagedData;
    DivisionPassageService& divisionPassages;
    const AppFolders& folders;
    const Clock& clock;

    AudioDevices& audioDevices;
    PlaybackServices& playback;
    const RecordingServices& recording;
    SpeechServices& speech;
    const TermAudioFolders& termAudioFolders;

    IdentityService& identity;
    BibleModeService& bibleMode;
    EmergencyDeleteService& emergencyDelete;

    HttpClient& http;
    ResourceStorageState& resourceStorage;
    /// The running move of the content, which the storage settings start and others follow.
    ResourceMigrationActivity& resourceMigration;
    /// Where the content lives, with the desktop's folder picker and file manager.
    std::function<std::unique_ptr<ResourceStorageLocationService>()> makeStorageLocation;
    ContentCacheService& mediaCache;
    EndUserTermsStore& endUserTerms;
    /// The main shell's catalogue. A screen that changes the ledgers makes one of its own with
    /// `makeCatalog` and has this one reload.
    CatalogService& catalog;
    std::function<std::unique_ptr<CatalogService>()> makeCatalog;

    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    DesktopShell& desktop;
    DesktopQuitBarrier& quitBarrier;
    ScreenWakeService& screenWake;
    ConnectivityProvider& connectivity;
    DeviceCapabilityService& deviceCapability;

    [[nodiscard]] const AppLocalizations& l10n() const { return ui.l10n(); }
};

} // namespace orvel
