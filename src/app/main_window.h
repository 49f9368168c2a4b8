#pragma once

#include "app/app_navigator.h"
#include "app/app_scope.h"
#include "app/catalog_badge.h"
#include "app/incoming_files.h"
#include "app/preloaded_card_prompts.h"
#include "app/quit_flow.h"
#include "app/startup.h"
#include "app/startup_failure_view.h"
#include "views/kit/kit_window.h"

#include <QPointer>

namespace orvel {

class AppServices;
class SingleInstance;
class TabShell;
class WelcomeScreen;

/// The application's one window. It shows what the start-up check calls for, and closes only
/// once the user's work is safe.
class MainWindow : public KitWindow {
    Q_OBJECT

public:
    /// Starts the check.
    explicit MainWindow(AppServices& services);
    ~MainWindow() override;

    [[nodiscard]] const AppScope& context() const { return _app; }
    [[nodiscard]] AppNavigator& navigator() { return _navigator; }
    [[nodiscard]] StartupPhase phase() const { return _startup.phase(); }
    [[nodiscard]] bool hasShownFirstFrame() const { return _firstFrameShown; }

    /// Shows the window where it was last time.
    [[nodiscard]] QCoro::Task<> open();
    /// Comes to the front, and takes a file from outside unless `path` is empty.
    void handleLaunch(const QString& path);
    /// Handles the later launches that `instance`, which holds the profile, takes, and has it turn
    /// them away while the application ends.
    void takeLaunchesFrom(SingleInstance& instance);
    void openFile(const QString& path);
    /// Closes without a question, once the work is as safe as it can be made.
    void closeForShutdown() { _quit.requestUnattended(); }
    [[nodiscard]] const QuitFlow& quitFlow() const { return _quit; }

signals:
    /// End the application with code 0.
    void finished();
    /// The start-up check is over, and the window shows what it called for.
    void startupChecked();
    /// Once: the first picture of what the check called for is on the screen. For the tabs, that
    /// is the current tab with its content (see `TabShell::firstFrameShown`); the welcome flow has
    /// it when the check ends; a store that cannot be read has it only once a later check passes.
    /// Work that the first screen does not show waits for it.
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] StartupContent withShellSteps(StartupContent content);
    void showPhase();
    /// Why the page of a store that cannot be read shows, in the terms of what the user can do.
    [[nodiscard]] StartupFailure shownStartupFailure() const;
    void announceFirstFrame();
    /// What the shell does once the start-up check has let it show, in this order.
    [[nodiscard]] QCoro::Task<> finishStartup(const TabShell* shell);
    /// Resolves the imports that a crash cut short, and says so when it took something back.
    [[nodiscard]] QCoro::Task<> resolveUnfinishedImports();
    void showWelcome();
    void handOverRecoveryPackage(const QString& path);
    TabShell* showTabs();
    [[nodiscard]] QCoro::Task<> restoreStoredGeometry();
    void storeGeometry();

    /// Made before the navigator that it names, which follows the state from the start.
    AppScope _app;
    AppNavigator _navigator{_app};
    Startup _startup;
    IncomingFiles _incomingFiles{_app, _startup, [this] { return !_welcome.isNull(); }};
    QuitFlow _quit{_app};
    CatalogBadge _catalogBadge{_app};
    PreloadedCardPrompts _cardPrompts{_app};
    StartupPhase _shownPhase = StartupPhase::checking;
    bool _firstFrameShown = false;
    /// The first run, while it goes on.
    QPointer<WelcomeScreen> _welcome;
    /// Counts the recovery packages handed to the welcome.
    int _recoveryRequests = 0;
};

} // namespace orvel
