#include "app/launcher/launcher.h"

#include "app/app_scope.h"
#include "app/app_services.h"
#include "app/main_window.h"
#include "app/profile_stores.h"
#include "app/startup_failure_view.h"
#include "l10n/ui_locale.h"
#include "platform/audio/audio_devices.h"
#include "platform/desktop/desktop_shell.h"
#include "platform/desktop/network_monitor.h"
#include "platform/desktop/shutdown_watcher.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/wake_lock.h"
#include "platform/desktop/window_loss_watcher.h"
#include "platform/preferences/preference_read_ahead.h"
#include "platform/speech/speech_devices.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/security/interrupted_wipe.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "views/branding/logo.h"
#include "views/file_dialogs/system_file_dialogs.h"
#include "views/kit/controls/progress.h"
#include "views/kit/overlays/page.h"
#include "views/kit/theme/type_faces.h"

#include <QGuiApplication>
#include <QThreadPool>

#include <optional>

#ifdef ORVEL_MIMALLOC
#include <mimalloc.h>
#endif

namespace orvel {
namespace {

/// What a thread frees stays with it until the allocator hands it back. From the end of the
/// start-up check until the media cache, the last of the start's loads, has loaded, a worker of the
/// shared pool ends as soon as it falls idle, and an ended thread's free memory goes back to the
/// system: the workers that decoded the stored records would otherwise keep megabytes of it through
/// the work that the first picture starts, when a start holds the most memory. From the first
/// picture on, freed memory goes back at once, which during the start's own decoding would hold up
/// that picture.
class FreedMemoryReturn final : public QObject {
public:
    explicit FreedMemoryReturn(MainWindow& window) : QObject(&window) {
#ifdef ORVEL_MIMALLOC
        mi_option_set(mi_option_abandoned_page_decommit, 1);
        connect(
            &window, &MainWindow::firstFrameShown, &window,
            [] { mi_option_set(mi_option_decommit_delay, 0); }, Qt::SingleShotConnection);
#endif
        const ContentCacheProvider& cache = window.context().contentCache;
        connect(
            &window, &MainWindow::startupChecked, this,
            [this, &cache] {
                if (!cache.isInitialized()) {
                    _expiry = pool().expiryTimeout();
                    pool().setExpiryTimeout(0);
                }
            },
            Qt::SingleShotConnection);
        connect(&cache, &ContentCacheProvider::changed, this, [this, &cache] {
            if (cache.isInitialized()) {
                deleteLater();
            }
        });
    }

    ~FreedMemoryReturn() override {
        if (_expiry) {
            pool().setExpiryTimeout(*_expiry);
        }
    }

private:
    static QThreadPool& pool() { return *QThreadPool::globalInstance(); }

    std::optional<int> _expiry;
};

} // namespace

struct Launcher::RunningApp {
    explicit RunningApp(std::unique_ptr<PreferenceReadAhead> preferencesRead)
        : profile(AppFolders::ofCurrentUser(), std::move(preferencesRead)) {}

    // First, so that it still shields the stores while they make their last save.
    ShutdownWatcher shutdown;
    WindowLossWatcher windowLoss;
    ProfileStores profile;
    SystemClock clock;
    SystemAudioDevices audio;
    SystemSpeechDevices speech{audio};
    SystemFileDialogs fileDialogs{profile.folders};
    SystemDesktopShell desktop;
    // Asked only once the services below are made.
    SystemWakeLock wakeLock{[this] { return services.localization()->screenWakeReason(); }};
    SystemNetworkMonitor network;

    AppServices services{{.folders = profile.folders,
                          .clock = clock,
                          .preferences = profile.preferences,
                          .secrets = profile.secrets,
                          .audio = audio,
                          .speech = speech,
                          .fileDialogs = fileDialogs,
                          .desktop = desktop,
                          .wakeLock = wakeLock,
                          .network = network,
                          .deviceProbes = {},
                          .unlockDigests = configuredUnlockDigests()}};
    MainWindow window{services};
};

struct Launcher::FailureWindow {
    Localization localization;
    KitWindow window{localization};
};

Launcher::Launcher(QString initialImportPath, std::unique_ptr<PreferenceReadAhead> preferences)
    : _initialImportPath(std::move(initialImportPath)), _preferences(std::move(preferences)) {}

Launcher::~Launcher() = default;

QCoro::Task<> Launcher::start() {
    try {
        _instance =
            std::make_unique<SingleInstance>(AppFolders::ofCurrentUser().profileDirectory());
    } catch (const FolderException& error) {
        qWarning() << "The profile cannot be opened:" << error.what();
        showFailure(unopenedStoreFailure(AppFolders::ofCurrentUser()));
        co_return;
    }
    switch (co_await guarded(this, _instance->claim(_initialImportPath))) {
    case SingleInstance::Claim::first:
        // Beside the rest of the start, which lays out no text before the list is read.
        launch(loadFontList());
        co_await finishWipe();
        co_await run();
        break;
    case SingleInstance::Claim::handedOver:
        emit finished();
        break;
    case SingleInstance::Claim::unavailable:
        showFailure(StartupFailure::profileInUse);
        break;
    case SingleInstance::Claim::unopenable:
        // Closing another window would not help: nothing holds the profile.
        showFailure(unopenedStoreFailure(AppFolders::ofCurrentUser()));
        break;
    }
}

QCoro::Task<> Launcher::finishWipe() {
    // A later launch has been told that this process took its file, which the window opens once
    // it is up.
    const auto handedOver = connect(_instance.get(), &SingleInstance::launchRequested, this,
                                    [this](const QString& path) {
                                        if (!path.isEmpty()) {
                                            _initialImportPath = path;
                                        }
                                    });
    _preferences = co_await guarded(
        this, finishInterruptedWipe(AppFolders::ofCurrentUser(), std::move(_preferences), [this] {
            showWindow().pages.setHome(new OrvelLoadingIndicator);
        }));
    disconnect(handedOver);
}

QCoro::Task<> Launcher::run() {
    // From here on only the main window decides when the application ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    _failure.reset();
    _app = std::make_unique<RunningApp>(std::move(_preferences));
    MainWindow& window = _app->window;
    _app->fileDialogs.setWindow(&window);
    connect(&window, &MainWindow::finished, this, &Launcher::finished);
    connect(&_app->shutdown, &ShutdownWatcher::shutdownRequested, &window,
            &MainWindow::closeForShutdown);
    // With its window gone there is nobody to ask, as in a shutdown.
    connect(&_app->windowLoss, &WindowLossWatcher::windowLost, &window,
            &MainWindow::closeForShutdown);
    window.takeLaunchesFrom(*_instance);
    new FreedMemoryReturn(window);

    co_await guarded(this, window.open());
    _app->windowLoss.watch(window.windowHandle());
    window.openFile(_initialImportPath);
    co_await guarded(this, delay({}));
    _app->services.startBackgroundWork(window);
}

Ui Launcher::showWindow() {
    if (!_failure) {
        _failure = std::make_unique<FailureWindow>();
        _failure->localization.setLanguage(uiLanguageServing(Locale::system()));
        _failure->window.setWindowIcon(orvelIcon());
    }
    _failure->window.show();
    return _failure->window.ui();
}

void Launcher::showFailure(StartupFailure failure) {
    const Ui ui = showWindow();
    const auto retry = [this, ui] {
        ui.pages.setHome(new OrvelLoadingIndicator);
        // Queued, because success destroys the button that is being pressed.
        QMetaObject::invokeMethod(this, [this] { launch(start()); }, Qt::QueuedConnection);
    };
    ui.pages.setHome(
        startupFailureView(ui, failure, {.retry = retry, .close = [this] { emit finished(); }}));
}

} // namespace orvel
