#include "app/app_services.h"

#include "services/content/embedded_audio_migration.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_import.h"

#include "app/main_window.h"
#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/assist/assist_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/bundles/exports/tracking_export_service.h"
#include "services/content/content_cache_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/passages/passage_catalog.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "services/security/trust_circle_service.h"
#include "services/system/handoff_staging.h"
#include "services/tool_imports/tool_import_journal.h"
#include "utils/async.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>
#include <utility>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logServices, "orvel.services")

/// How long the start's sweeps wait for the first picture at most, from the window's showing.
constexpr auto startupSweepWait = std::chrono::seconds(2);

/// The storage section resolves again a move that the start could not, as one whose card was
/// out; the start alone tells of a move that it took back.
QCoro::Task<> quietly(QCoro::Task<bool> recovery) {
    std::ignore = co_await std::move(recovery);
}

} // namespace

AppServices::AppServices(AppPlatform platform) : _platform(std::move(platform)) {
    _state.assist().setBackendConfigured(cloudConfig().isConfigured());
    followSettings();
    _resourceStorage.setRootFollowers(
        {.reloadCatalog =
             [this] {
                 return _catalog.hasStoredState() ? _catalog.reloadLocalState() : readyTask();
             },
         .reloadMediaCache = [this] { return _contentCacheService.onResourceStorageRootChanged(); },
         .contentChanged = [this] { _content.contentChanged(); }});
    QObject::connect(&_state, &OrvelAppState::playbackInterrupted, &_playback.coordinator(),
                     [this] { _playback.coordinator().interruptActiveOwner(); });
}

AppServices::~AppServices() {
    // The followers go before the services that they name.
    _resourceStorage.setRootFollowers({});
}

CatalogServiceDependencies AppServices::catalogDependencies() {
    return {.preferences = _platform.preferences,
            .folders = _platform.folders,
            .storage = _resourceStorage,
            .packagedData = _packagedData,
            .http = _http,
            .catalogHost = _platform.catalogHost.value_or(QStringLiteral(ORVEL_CATALOG_HOST)),
            .runningVersion = [] { return QCoreApplication::applicationVersion(); },
            .copyMemo = &_catalogCopy};
}

std::shared_ptr<ContentBundleService> AppServices::makeBundles() {
    ContentCacheService& cache = _contentCacheService;
    return std::make_shared<ContentBundleService>(ContentBundleServiceDependencies{
        .preferences = _platform.preferences,
        .folders = _platform.folders,
        .storage = _resourceStorage,
        .termsAccepted = [this] { return _endUserTerms.accepted(); },
        .migrateEmbeddedAudio =
            [&cache](QString folder, std::optional<QString> root) {
                return migrateEmbeddedAudio(cache, std::move(folder), std::move(root));
            }});
}

std::unique_ptr<ResourcePackImportService>
AppServices::makePackImport(std::shared_ptr<CatalogService> catalog) {
    return std::make_unique<ResourcePackImportService>(ResourcePackImportDependencies{
        .preferences = _platform.preferences,
        .folders = _platform.folders,
        .storage = _resourceStorage,
        .cache = _contentCacheService,
        .ledger = {.ensureInitialized = [catalog] { return catalog->initialize(); },
                   .markInstalled =
                       [catalog](QList<std::pair<QString, QString>> bundles) {
                           catalog->markAllInstalled(bundles);
                       }}});
}

std::unique_ptr<RecoveryPackageService> AppServices::makeRecoveryPackages() const {
    return std::make_unique<RecoveryPackageService>(_platform.folders, _platform.clock);
}

std::unique_ptr<TrustCircleService> AppServices::makeCircles() const {
    return std::make_unique<TrustCircleService>(_platform.secrets, _platform.clock);
}

std::unique_ptr<TrackingExportService> AppServices::makeWorkbooks() const {
    return std::make_unique<TrackingExportService>(_platform.folders);
}

std::unique_ptr<RecordingsZipExportService> AppServices::makeRecordingsArchives() const {
    return std::make_unique<RecordingsZipExportService>(_platform.preferences, _platform.folders,
                                                        _platform.clock);
}

void AppServices::followSettings() {
    const auto applyLanguage = [this] {
        _localization.setLanguage(_state.settings().uiLanguage());
    };
    QObject::connect(&_state.settings(), &SettingsStore::uiLanguageChanged, &_localization,
                     applyLanguage);
    QObject::connect(&_state, &OrvelAppState::changed, &_localization, [=](Topics topics) {
        if (topics.testFlag(Topic::settings)) {
            applyLanguage();
        }
    });
}

ManagedCloudBackupCloudConfig AppServices::cloudConfig() const {
    return _platform.cloudBackup.value_or(ManagedCloudBackupCloudConfig::fromEnvironment());
}

std::unique_ptr<ManagedCloudBackupSessionService> AppServices::makeCloudSession() {
    const ManagedCloudBackupCloudConfig config = cloudConfig();
    if (!config.isConfigured()) {
        return nullptr;
    }
    return config.createSessionService(_http, _platform.secrets, _platform.clock);
}

ManagedCloudBackupShared AppServices::cloudBackupShared() {
    return {.states = _backupStates,
            .queue = _backupQueue,
            .payloads = _backupPayloads,
            .identity = _identity,
            .secrets = _platform.secrets,
            .folders = _platform.folders,
            .clock = _platform.clock};
}

CloudBackupAutomation::Dependencies AppServices::cloudBackupDependencies() {
    return {.config = cloudConfig(),
            .state = _state,
            .preferences = _platform.preferences,
            .shared = cloudBackupShared(),
            .session = _cloudSession.get(),
            .connectivity = _connectivity,
            .network = _platform.network,
            .lifecycle = _lifecycle,
            .extraAuthorities = _platform.extraAuthorities};
}

CloudBackupServices AppServices::cloudBackupServices() {
    const ManagedCloudBackupCloudConfig config = cloudConfig();
    return {.states = _backupStates,
            .identity = _identity,
            .connectivity = _connectivity,
            .clock = _platform.clock,
            .isConfigured = config.isConfigured(),
            .connect =
                [this, config] {
                    return std::make_unique<ManagedCloudBackupConnection>(
                        config, *_cloudSession, cloudBackupShared(),
                        HttpClient::Options{.extraAuthorities = _platform.extraAuthorities});
                },
            .accessors = cloudBackupAccessorsOf(_state, _platform.preferences)};
}

ReferencePlayerServices AppServices::referencePlayerServices() {
    return {.core = {.playback = _playback,
                     .tts = _speech.sharedRuntimeInstance(),
                     .state = _state,
                     .connectivity = _connectivity,
                     .sources = _referenceAudioSources,
                     .ffmpeg = _recording.ffmpeg},
            .savedStates = _savedReferenceStates,
            .resourceRoot = [this] { return resourceRoot(); }};
}

std::optional<QString> AppServices::resourceRoot() const {
    try {
        return orvelResourceRootDirectory(_platform.preferences, _platform.folders);
    } catch (const FolderException&) {
        return std::nullopt;
    }
}

AssistantFactory AppServices::assistant() {
    if (!cloudConfig().isConfigured()) {
        return {};
    }
    return [this] {
        return std::make_unique<CloudAiClient>(
            cloudConfig().createApiClient(_http, *_cloudSession, _platform.clock));
    };
}

std::unique_ptr<ResourceStorageLocationService> AppServices::makeStorageLocation() {
    DesktopShell& desktop = _platform.desktop;
    FileDialogs& dialogs = _platform.fileDialogs;
    // The system's own operations, such as its list of removable volumes, with the desktop's
    // file manager and folder picker where it names none.
    ResourceStorageOperations operations = _platform.resourceStorageOperations;
    if (!operations.revealInFileManager) {
        operations.revealInFileManager = [&desktop](QString path, std::function<void()> onFailed) {
            desktop.reveal(path, std::move(onFailed));
        };
    }
    if (!operations.pickFolder) {
        operations.pickFolder = [&dialogs](QString title) { return dialogs.pickFolder(title); };
    }
    return std::make_unique<ResourceStorageLocationService>(_platform.preferences,
                                                            _platform.folders, _resourceStorage,
                                                            _platform.clock, std::move(operations));
}

ResourceStorageContext AppServices::resourceStorageContext() {
    return {.activity = _resourceMigration,
            .makeLocation = [this] { return makeStorageLocation(); },
            .recoverInterruptedMove =
                [this] {
                    return quietly(recoverInterruptedResourceMigration(
                        _platform.preferences, _platform.folders, _resourceStorage));
                },
            .makeMigration =
                [this](std::function<bool()> isCancelled,
                       std::function<void(qint64, qint64)> onProgress) {
                    return std::make_unique<ResourceMigration>(ResourceMigrationDependencies{
                        .preferences = _platform.preferences,
                        .storage = _resourceStorage,
                        .activity = _resourceMigration,
                        .clock = _platform.clock,
                        .isCancelled = std::move(isCancelled),
                        .onProgress = std::move(onProgress),
                        .mergeCacheManifests = mergeContentCacheManifestsOfMove});
                }};
}

StartupContent AppServices::startupContent() {
    return {.loadCatalog = [this] { return loadShellCatalog(); },
            .recoverInterruptedMove =
                [this] {
                    return recoverInterruptedResourceMigration(_platform.preferences,
                                                               _platform.folders, _resourceStorage);
                },
            .settleInterruptedInstalls =
                [this] {
                    return settleInterruptedBundleInstalls(_platform.preferences, _platform.folders,
                                                           _resourceStorage);
                },
            .recoverInterruptedImports =
                [this] { return recoverInterruptedToolImports(_state, _platform.preferences); },
            .prepareFirstScreen =
                [this] { PassageCatalog::prepareDivisions(_state, _divisionPassages); }};
}

QCoro::Task<> AppServices::loadShellCatalog() {
    // The first load puts the catalogue's copies right before it reads them; a second check finds
    // the catalogue loaded, and has them put right again.
    if (_catalog.hasStoredState()) {
        co_await _catalog.migrateLegacyPlaintextCacheIfNeeded();
        co_return;
    }
    // Without its catalogue the application still works, so this never fails the check. The
    // check reads only the stored ledgers: the bundle folders wait for the first picture.
    try {
        co_await _catalog.loadStoredState();
    } catch (const std::exception& error) {
        qCWarning(logServices) << "The catalogue could not be loaded:" << error.what();
    }
}

QCoro::Task<> AppServices::settleCatalogWithDisk() {
    try {
        co_await _catalog.initialize();
    } catch (const std::exception& error) {
        qCWarning(logServices) << "The installed bundles were not checked:" << error.what();
    }
}

void AppServices::startBackgroundWork(const MainWindow& window) {
    // The sweeps of what earlier runs left in the temporary folder are for later: on a machine of
    // two processors they would hold up the first picture. They wait for it no longer than a
    // moment, since a window that is minimised, hidden or kept on a start-up page that is no
    // screen of tabs may paint none for long. By then a file opened at launch or an export may
    // be at work in a folder of its own there, which is younger than the run. No record names what
    // they delete; the copies that a delivery cut short lie beside the exports recorded for the
    // emergency delete, which is how the last sweep finds them.
    const auto sweepOnce = [this, swept = std::make_shared<bool>(false)] {
        if (!std::exchange(*swept, true)) {
            launch(sweepStaleBackupExportsAtStartup(_platform.folders, _platform.clock));
            launch(sweepAbandonedExportStagingAtStartup(_platform.folders, _startedAt));
            launch(sweepAbandonedWorkFoldersAtStartup(_platform.folders, _startedAt,
                                                      resourcePackImportWorkPrefix));
            launch(
                sweepStaleHandoffStagingAtStartup(_platform.folders, _platform.clock, _startedAt));
            launch(_fileDelivery.sweepCutShortCopies(_startedAt));
        }
    };
    QTimer::singleShot(startupSweepWait, &window, sweepOnce);
    // The media cache, the look at the bundle folders, which reads every installed bundle's
    // manifest, and the network's state wait for the first screen, which shows nothing of them.
    // The folders are read only once the check has loaded the ledgers from preferences that
    // opened.
    const auto startDeferred = [this, &window, sweepOnce] {
        sweepOnce();
        // In a turn of its own, after the input that waited for the picture: it loads the system's
        // network plug-in and opens its bus on this thread.
        QTimer::singleShot(0, &window, [this] { _connectivity.initialize(); });
        launch(_contentCache.initialize());
        if (_catalog.hasStoredState()) {
            launch(settleCatalogWithDisk());
        }
    };
    if (window.hasShownFirstFrame()) {
        startDeferred();
    } else {
        QObject::connect(&window, &MainWindow::firstFrameShown, &window, startDeferred,
                         Qt::SingleShotConnection);
    }
}

} // namespace orvel
