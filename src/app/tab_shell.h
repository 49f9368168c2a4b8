#pragma once

#include "app/stage_tabs.h"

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

protected:
    bool event(QEvent* event) override;

private:
    struct Stage {
        StageTabSpec spec;
        StageTab* tab = nullptr;
    };

    void createTab(Stage& stage);
    void askForNextTab();
    void createNextTab();
    void refresh();
    void refreshDestinations();
    void select(Stage& stage);
    void refreshAppBar();
    void showSavingNotice(bool failing);

    const AppScope& _app;
    std::vector<Stage> _stages;
    /// The tabs that the navigation bar offers, in its order.
    QList<int> _visibleTabs;
    Stage* _current = nullptr;
    bool _refreshing = false;
    Banner* _savingNotice;
    QWidget* _deviceBanners;
    ShellAppBar* _appBar;
    FlexLayout* _tabs;
    NavigationBar* _navigationBar;
};

} // namespace orvel
