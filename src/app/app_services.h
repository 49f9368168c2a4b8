#pragma once

#include "app/app_platform.h"
#include "app/cloud_backup_automation.h"
#include "app/content_library.h"
#include "app/startup_content.h"
#include "l10n/localization.h"
#include "models/content_text/notes_text_cache.h"
#include "platform/network/http_client.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/assist_reports/assistant_access.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/sheet/cloud_backup_services.h"
#include "services/backup/upload_queue_service.h"
#include "services/content/catalog/catalog_copy_memo.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/content_cache_service.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/migration/resource_migration.h"
#include "services/content/migration/resource_storage_location.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/file_delivery/file_delivery.h"
#include "services/get_content/running_content_work.h"
#include "services/images/image_attachment_service.h"
#include "services/key_terms/term_audio_folders.h"
#include "services/passages/division_passage_service.h"
#include "services/playback/playback_services.h"
#include "services/recording/audio_probe.h"
#include "services/recording/recording_services.h"
#include "services/reference_playback/cached_reference_audio_sources.h"
#include "services/reference_playback/reference_audio_player_controller.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/security/bible_mode_service.h"
#include "services/security/emergency_delete_service.h"
#include "services/security/exported_file_registry.h"
#include "services/security/identity_service.h"
#include "services/speech/speech_services.h"
#include "services/system/connectivity_provider.h"
#include "services/system/desktop_quit_barrier.h"
#include "services/system/screen_wake_service.h"
#include "utils/timestamp.h"
#include "views/context/app_lifecycle.h"
#include "views/resource_storage/resource_storage_section.h"

namespace orvel {

class MainWindow;
class RecordingsZipExportService;
class RecoveryPackageService;
class TrackingExportService;
class TrustCircleService;

/// The composition root: every service of one install, made once. Making them is quick, because
/// each loads in the background or when it is first used.
class AppServices {
public:
    explicit AppServices(AppPlatform platform);
    ~AppServices();

    [[nodiscard]] Localization& localization() { return _localization; }
    [[nodiscard]] SecureStore& secrets() const { return _platform.secrets; }
    /// The content store's steps of the start-up check.
    [[nodiscard]] StartupContent startupContent();

    /// Starts the work that nothing waits for, which is best left until the window is showing.
    /// The installed content loads only when a screen asks for it; the sweeps of old files, the
    /// media cache and the catalogue's look at the bundle folders wait until the window's first
    /// screen is on the screen, as they would take its processors and no first screen shows them.
    void startBackgroundWork(const MainWindow& window);

private:
    // The scope and the builders of its contexts take the services from here; nothing else does.
    friend struct AppScope;
    friend struct PageContexts;
    friend struct SharedContexts;
    friend struct StageContexts;

    void followSettings();
    [[nodiscard]] CatalogServiceDependencies catalogDependencies();
    [[nodiscard]] std::unique_ptr<ResourceStorageLocationService> makeStorageLocation();
    [[nodiscard]] ResourceStorageContext resourceStorageContext();
    [[nodiscard]] ManagedCloudBackupCloudConfig cloudConfig() const;
    [[nodiscard]] std::unique_ptr<ManagedCloudBackupSessionService> makeCloudSession();
    [[nodiscard]] ManagedCloudBackupShared cloudBackupShared();
    [[nodiscard]] CloudBackupAutomation::Dependencies cloudBackupDependencies();
    /// For the screens that back up by hand or turn cloud backup on.
    [[nodiscard]] CloudBackupServices cloudBackupServices();
    /// What every player of references is made from.
    [[nodiscard]] ReferencePlayerServices referencePlayerServices();
    /// The folder of the installed content as it stands now; none when it cannot be had.
    [[nodiscard]] std::optional<QString> resourceRoot() const;
    /// A new client of the assistant for each request; none without the backend's settings.
    [[nodiscard]] AssistantFactory assistant();
    [[nodiscard]] QCoro::Task<> loadShellCatalog();
    [[nodiscard]] QCoro::Task<> settleCatalogWithDisk();
    [[nodiscard]] std::shared_ptr<ContentBundleService> makeBundles();
    [[nodiscard]] std::unique_ptr<ResourcePackImportService>
    makePackImport(std::shared_ptr<CatalogService> catalog);
    // The services that several screens make for themselves, each its own, since deleting one
    // stops what it still runs.
    [[nodiscard]] std::unique_ptr<RecoveryPackageService> makeRecoveryPackages() const;
    [[nodiscard]] std::unique_ptr<TrustCircleService> makeCircles() const;
    [[nodiscard]] std::unique_ptr<TrackingExportService> makeWorkbooks() const;
    [[nodiscard]] std::unique_ptr<RecordingsZipExportService> makeRecordingsArchives() const;

    /// The Get Content pages' downloads and installs, which go on after their page closed and
    /// show on the next one. First, so that it outlives whatever may still end a download while
    /// the rest is taken down.
    RunningContentWork _contentWork;
    AppPlatform _platform;
    /// Work folders in the temporary folder that are this old or younger are this run's own. By the
    /// computer's own clock, which stamps the files it is held against, whatever clock the
    /// application is given.
    Timestamp _startedAt = SystemClock().now();
    Localization _localization;
    AppLifecycle _lifecycle;
    DesktopQuitBarrier _quitBarrier;
    ScreenWakeService _screenWake{_platform.wakeLock};
    ConnectivityProvider _connectivity{_platform.network};
    DeviceCapabilityService _deviceCapability{_platform.preferences, _platform.deviceProbes};

    SensitiveAssetService _packagedData{_platform.packagedDataRoot};
    DivisionPassageService _divisionPassages{_packagedData};
    OrvelAppState _state{_platform.preferences, _platform.folders, _packagedData, _platform.clock,
                         _platform.projectColorSeed};

    PlaybackServices _playback{_platform.audio, _screenWake, soundLengthBy(Ffmpeg::locate())};
    RecordingServices _recording{_platform.audio, _playback, _platform.clock, _platform.folders,
                                 Ffmpeg::locate()};
    SpeechServices _speech{_platform.speech, _screenWake};

    IdentityService _identity{_platform.secrets, _platform.clock};
    BibleModeService _bibleMode{_platform.secrets, _platform.preferences, _platform.unlockDigests};
    ExportedFileRegistry _exportedFiles{_platform.secrets};
    ResourceStorageState _resourceStorage;
    ResourceMigrationActivity _resourceMigration;
    EmergencyDeleteService _emergencyDelete{_platform.secrets,
                                            _platform.preferences,
                                            _exportedFiles,
                                            _platform.folders,
                                            {.resourceStorage = &_resourceStorage}};
    FileDelivery _fileDelivery{_platform.fileDialogs, _platform.desktop, _exportedFiles,
                               _platform.folders};
    /// The pictures picked for a passage or a comment, and the one journal of those not yet named
    /// by a record, whose run is this start: a later one deletes what this one left unnamed.
    ImageAttachmentService _images{_platform.fileDialogs, _platform.folders, _platform.preferences};

    HttpClient _http{{.extraAuthorities = _platform.extraAuthorities}};
    /// The one session with the backend that every client of it takes its token from: the
    /// automatic backup, each backup by hand and each client of the assistant. Sessions of their
    /// own would renew a run-out session each, and the second renewal would spend the refresh
    /// token that the first had just been given. None without the backend's settings.
    std::unique_ptr<ManagedCloudBackupSessionService> _cloudSession = makeCloudSession();
    ContentCacheService _contentCacheService{_platform.preferences, _platform.folders,
                                             _resourceStorage, _http, _platform.clock};
    /// The media cache as the views watch it; loads once the window shows.
    ContentCacheProvider _contentCache{_contentCacheService};
    TermAudioFolders _termAudioFolders{_platform.preferences, _state.supportFolder(),
                                       &_contentCache};
    CachedReferenceAudioSources _referenceAudioSources{_contentCache};
    SavedReferenceStates _savedReferenceStates;
    /// The plain texts of the notes on the passage being studied, which the study tab and the
    /// Refine tab's copy of it share.
    NotesTextCache _notesText;
    EndUserTermsStore _endUserTerms{_platform.preferences};
    CatalogCopyMemo _catalogCopy;
    CatalogService _catalog{catalogDependencies()};
    ContentLibrary _content{{.preferences = _platform.preferences,
                             .folders = _platform.folders,
                             .storage = _resourceStorage,
                             .terms = _endUserTerms,
                             .state = _state}};

    ManagedCloudBackupStateService _backupStates{_platform.preferences, _platform.clock};
    ManagedCloudBackupPayloadFileStore _backupPayloads{_state.supportFolder()};
    ManagedCloudBackupUploadQueueService _backupQueue{_platform.preferences, _platform.clock,
                                                      &_backupPayloads};
    CloudBackupAutomation _cloudBackup{cloudBackupDependencies()};
};

} // namespace orvel
