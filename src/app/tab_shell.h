#pragma once

#include "app/stage_tabs.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace orvel {

class Banner;
class FlexLayout;
class NavigationBar;
class ShellAppBar;

/// The home screen of an install that has an identity: banners, the app bar, the stage tabs side
/// by side, and the navigation bar.
class TabShell : public QWidget {
    Q_OBJECT

public:
    TabShell(const AppScope& app, const QList<StageTabSpec>& stages);
    ~TabShell() override;

    [[nodiscard]] bool hasShownFirstFrame() const { return _firstFrameShown; }

signals:
    /// Once, when the window has first painted the current tab with its content rather than its
    /// loading state, or when a window that paints nothing has waited a few seconds. Until then
    /// the other tabs wait, so that nothing competes with that picture.
    void firstFrameShown();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Stage {
        StageTabSpec spec;
        StageTab* tab = nullptr;
    };

    void createTab(Stage& stage);
    void watchForFirstFrame();
    [[nodiscard]] bool showsCurrentTab() const;
    void finishFirstFrame();
    void takeKeyboardFromThePage();
    void askForNextTab();
    void createNextTab();
    void refresh();
    void refreshDestinations();
    void select(Stage& stage);
    void landKeyboard(QWidget& tab);
    void finishLanding();
    void followLanding(const QEvent& event);
    void followFocus(const QWidget* now);
    void refreshAppBar();
    void showSavingNotice(bool failing);

    const AppScope& _app;
    std::vector<Stage> _stages;
    /// The tabs that the navigation bar offers, in its order.
    QList<int> _visibleTabs;
    Stage* _current = nullptr;
    /// The tab that the keyboard followed a choice to, while it catches up with that choice: until
    /// the user moves the keyboard on, a control of it that goes away hands it back to the start of
    /// the tab rather than on to whatever follows.
    QPointer<QWidget> _landing;
    /// Where the keyboard landed in it.
    QPointer<QWidget> _landed;
    bool _refreshing = false;
    bool _firstFrameShown = false;
    /// The window whose frames are watched for the first picture of the current tab.
    QPointer<QWidget> _watchedWindow;
    Banner* _savingNotice;
    QWidget* _deviceBanners;
    ShellAppBar* _appBar;
    FlexLayout* _tabs;
    NavigationBar* _navigationBar;
};

} // namespace orvel
