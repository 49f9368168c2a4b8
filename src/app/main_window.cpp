#include "app/main_window.h"

#include "app/app_services.h"
#include "app/orphan_adoption.h"
#include "app/tab_shell.h"
#include "l10n/ui_locale.h"
#include "platform/desktop/single_instance.h"
#include "platform/preferences/preference_store.h"
#include "providers/settings/settings_store.h"
#include "screens/welcome/welcome_screen.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "utils/async.h"
#include "views/branding/logo.h"
#include "views/kit/controls/progress.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/type_faces.h"
#include "views/speech/playback_notices.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logWindow, "orvel.window")

/// Long enough for the preferences to open, so that the window does not jump once it shows.
constexpr std::chrono::milliseconds geometryWait{150};

QString geometryKey() {
    return reservedPreferencePrefix.toString() + u"window_geometry"_s;
}

} // namespace

MainWindow::MainWindow(AppServices& services)
    : KitWindow(services.localization()),
      _app(ui(), _navigator, services),
      _startup(_app, services.secrets(), withShellSteps(services.startupContent())) {
    setWindowTitle(u"Orvel"_s);
    setWindowIcon(orvelIcon());
    reportSpeechFailures(ui(), _app.speech);

    connect(&_startup, &Startup::phaseChanged, this, &MainWindow::showPhase);
    connect(&_incomingFiles, &IncomingFiles::recoveryPackageArrived, this,
            &MainWindow::handOverRecoveryPackage);
    connect(&_quit, &QuitFlow::aboutToFinish, this, &MainWindow::storeGeometry);
    connect(&_quit, &QuitFlow::finished, this, &MainWindow::finished);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    emit _app.lifecycle.resumed();
                }
            });
    connect(&_app.lifecycle, &AppLifecycle::resumed, this, [this] {
        if (phase() == StartupPhase::tabs) {
            launch(_cardPrompts.handleResume());
        }
    });
    connect(
        this, &MainWindow::firstFrameShown, this,
        [this] {
            _app.state.startCommentLoad();
            launch(_app.state.sweepAfterLoad());
            launch(resolveUnfinishedImports());
            launch(_startup.tellOfUnreadRecords());
        },
        Qt::SingleShotConnection);
    showPhase();
    // The loading page shows no text, so the fonts are made ready while the check runs.
    launch(prepareTypeFaces(
        [window = QPointer(this)] { return window && window->phase() == StartupPhase::checking; }));
    launch(_startup.checkIdentity());
}

StartupContent MainWindow::withShellSteps(StartupContent content) {
    // The members named here are made before the check starts, at the end of the constructor.
    content.evaluatePreloadedCard = [this] { return _cardPrompts.evaluateOnLaunch(); };
    return content;
}

MainWindow::~MainWindow() {
    // Views hold on to the context, which is gone by the time the base class would destroy them.
    layers().destroyAll();
}

QCoro::Task<> MainWindow::open() {
    try {
        co_await guarded(this, withTimeout(restoreStoredGeometry(), geometryWait));
    } catch (const std::runtime_error&) {
        // The usual size will do, and an unreadable store is the start-up check's to report.
    }
    show();
}

void MainWindow::handleLaunch(const QString& path) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    openFile(path);
}

void MainWindow::takeLaunchesFrom(SingleInstance& instance) {
    connect(&instance, &SingleInstance::launchRequested, this, &MainWindow::handleLaunch);
    connect(&_quit, &QuitFlow::endingChanged, &instance,
            [&instance](bool ending) { instance.setTakingLaunches(!ending); });
    instance.setTakingLaunches(!_quit.isEnding());
}

void MainWindow::openFile(const QString& path) {
    launch(_incomingFiles.handleIncomingPath(path));
}

void MainWindow::showPhase() {
    const StartupPhase previous = std::exchange(_shownPhase, phase());
    if (phase() == StartupPhase::checking) {
        _app.ui.pages.setHome(new OrvelLoadingIndicator);
        return;
    }
    // Without its preferences, the computer's language is the best guess at the user's.
    _app.ui.localization.setLanguage(_app.preferences.isOpen()
                                         ? _app.state.settings().uiLanguage()
                                         : uiLanguageServing(Locale::system()));
    if (phase() == StartupPhase::unreadable) {
        // The tabs or the welcome may be giving way, and nothing they opened outlives them.
        _app.ui.pages.returnHome();
        _app.ui.pages.setHome(
            startupFailureView(_app.ui, shownStartupFailure(),
                               {.retry = [this] { launch(_startup.checkIdentity()); },
                                .close = [this] { _quit.request(); }}));
        return;
    }
    const bool checked = previous == StartupPhase::checking;
    if (checked) {
        // Taken in the same turn as the phase, so that no file slips past the questions below.
        _incomingFiles.hold();
    }
    TabShell* shell = nullptr;
    if (phase() == StartupPhase::welcome) {
        showWelcome();
    } else {
        shell = showTabs();
    }
    if (checked) {
        launch(finishStartup(shell));
    } else if (shell) {
        launch(maybeOfferOrphanAdoption(_app, shell));
    }
    if (checked) {
        emit startupChecked();
        // Without the tabs there is no tab's content to wait for.
        if (!shell) {
            announceFirstFrame();
        }
    }
}

StartupFailure MainWindow::shownStartupFailure() const {
    if (!_startup.isStoreUnusable()) {
        return StartupFailure::unreadableSecrets;
    }
    if (_startup.isStoreFromNewerVersion()) {
        return StartupFailure::newerVersion;
    }
    return unopenedStoreFailure(_app.folders);
}

void MainWindow::announceFirstFrame() {
    if (!std::exchange(_firstFrameShown, true)) {
        emit firstFrameShown();
    }
}

QCoro::Task<> MainWindow::finishStartup(const TabShell* shell) {
    // In this order: the memory card, answered first; the work of an earlier identity; the file
    // that waited for the check; the catalogue's count, which nothing waits for and which waits
    // for the first picture, as it reads every installed bundle's manifest again.
    const QPointer<const TabShell> tabs(shell);
    try {
        co_await guarded(this, _cardPrompts.presentIfNeeded());
    } catch (const std::exception& error) {
        qCWarning(logWindow) << "The memory card could not be offered:" << error.what();
    }
    if (tabs) {
        launch(maybeOfferOrphanAdoption(_app, tabs));
    }
    _incomingFiles.release();
    if (_firstFrameShown) {
        _catalogBadge.refreshFromServer();
    } else {
        connect(
            this, &MainWindow::firstFrameShown, &_catalogBadge,
            [this] { _catalogBadge.refreshFromServer(); }, Qt::SingleShotConnection);
    }
}

QCoro::Task<> MainWindow::resolveUnfinishedImports() {
    if (co_await guarded(this, resolveUnfinishedBundleImports(_app.state, _app.preferences))) {
        _app.ui.snackBars.show(_app.l10n().importCutShortUndone());
    }
}

void MainWindow::showWelcome() {
    _welcome = new WelcomeScreen(_app.welcome, [this] {
        // The ended first run takes no more packages: the tabs' import says what becomes of one,
        // also of one that waited for the first run to be free.
        const std::optional<QString> waiting = _welcome->takeWaitingRecoveryPackage();
        _welcome.clear();
        launch(_startup.onOnboardingComplete());
        if (waiting) {
            _incomingFiles.importInTurn(*waiting);
        }
    });
    _app.ui.pages.setHome(_welcome);
}

void MainWindow::handOverRecoveryPackage(const QString& path) {
    _welcome->handOverRecoveryPackage(path, ++_recoveryRequests);
}

TabShell* MainWindow::showTabs() {
    auto* shell = new TabShell(_app, stageTabs());
    connect(shell, &TabShell::firstFrameShown, this, &MainWindow::announceFirstFrame);
    _app.ui.pages.setHome(shell);
    return shell;
}

QCoro::Task<> MainWindow::restoreStoredGeometry() {
    co_await guarded(this, _app.preferences.open());
    if (const auto stored = _app.preferences.getString(geometryKey())) {
        restoreGeometry(QByteArray::fromBase64(stored->toLatin1()));
    }
}

void MainWindow::storeGeometry() {
    if (_app.preferences.isOpen()) {
        _app.preferences.setString(geometryKey(), QString::fromLatin1(saveGeometry().toBase64()));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    _quit.request();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        emit _app.lifecycle.hidden();
    }
    KitWindow::changeEvent(event);
}

} // namespace orvel
