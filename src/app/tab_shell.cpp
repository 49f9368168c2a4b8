#include "app/tab_shell.h"

#include "app/app_scope.h"
#include "app/app_update_banner.h"
#include "app/cloud_backup_automation.h"
#include "app/shell_app_bar.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/app_info/phone_limits_banner.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>

namespace orvel {
namespace {

/// Asks for the next tab that is not made yet. It comes after every repaint that is waiting, and
/// makes one tab, so that the others never hold up the first tab or an answer to input.
const auto makeNextTab = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr int belowRepaints = Qt::LowEventPriority - 1;

/// A window that paints nothing for so long, such as one started minimised, gets on with the
/// rest of the start-up all the same.
constexpr std::chrono::seconds firstFrameWait{3};

/// A tab holds the keyboard itself while it has no control yet, as while it loads: a screen
/// reader then names it as the navigation bar does.
void nameTab(StageTab* tab, const StageTabSpec& spec, const AppLocalizations& l10n) {
    if (tab) {
        tab->setAccessibleName((l10n.*spec.label)());
    }
}

} // namespace

TabShell::TabShell(const AppScope& app, const QList<StageTabSpec>& stages)
    : _app(app),
      _savingNotice(new Banner({.tone = BannerTone::Error, .radius = 0})),
      _deviceBanners(boxed(column({new PhoneLimitsBanner(app.appInfo), new AppUpdateBanner(app)}))),
      _appBar(new ShellAppBar(app)),
      _tabs(column()),
      _navigationBar(new NavigationBar) {
    setLayout(column({_savingNotice, _deviceBanners, _appBar, expanded(_tabs), _navigationBar}));
    app.ui.snackBars.keepAbove(_navigationBar);
    app.ui.snackBars.keepBelow(_savingNotice);
    app.ui.snackBars.keepBelow(_deviceBanners);
    for (const StageTabSpec& spec : stages) {
        _stages.push_back({.spec = spec});
    }
    connect(_navigationBar, &ChoiceBar::changed, this,
            [this](int position) { _app.navigator.showTab(_visibleTabs[position]); });

    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _savingNotice->setText(l10n.savingFailingNotice());
        _navigationBar->setAccessibleName(l10n.navigationBarLabel());
        for (const auto& [spec, tab] : _stages) {
            nameTab(tab, spec, l10n);
        }
        refreshDestinations();
    });
    _savingNotice->setVisible(app.preferences.isSavingFailing());
    connect(&app.preferences, &PreferenceStore::savingFailingChanged, this,
            &TabShell::showSavingNotice);
    onStateChange(app, this,
                  Topic::tab | Topic::activity | Topic::projects | Topic::activeProject |
                      Topic::collections,
                  [this] { refresh(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](const QWidget*, const QWidget* now) { followFocus(now); });
    refresh();
    QTimer::singleShot(firstFrameWait, this, &TabShell::finishFirstFrame);
    _app.cloudBackup.start();
}

TabShell::~TabShell() {
    _landing.clear();
    _app.cloudBackup.stop();
    // Tabs go first: they own their buttons in the app bar, and may change the state as they go.
    disconnect(&_app.state, nullptr, this, nullptr);
    for (const Stage& stage : _stages) {
        if (stage.tab) {
            disconnect(stage.tab, nullptr, this, nullptr);
        }
        delete stage.tab;
    }
}

bool TabShell::event(QEvent* event) {
    if (event->type() == makeNextTab) {
        createNextTab();
        return true;
    }
    return QWidget::event(event);
}

void TabShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchForFirstFrame();
}

void TabShell::watchForFirstFrame() {
    if (_firstFrameShown || _watchedWindow) {
        return;
    }
    // A frame is painted when the window is exposed, and then at each update request that the
    // window gets. The tab itself hears of neither when its children cover it.
    _watchedWindow = window();
    _watchedWindow->installEventFilter(this);
    if (QWindow* handle = _watchedWindow->windowHandle()) {
        handle->installEventFilter(this);
    }
}

bool TabShell::eventFilter(QObject* watched, QEvent* event) {
    if (_landing && (watched == _landing || watched == _landed)) {
        followLanding(*event);
        return QWidget::eventFilter(watched, event);
    }
    if ((event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) &&
        showsCurrentTab()) {
        finishFirstFrame();
    }
    return QWidget::eventFilter(watched, event);
}

bool TabShell::showsCurrentTab() const {
    const QWindow* handle = _watchedWindow ? _watchedWindow->windowHandle() : nullptr;
    return handle && handle->isExposed() && _current && _current->tab->isVisible() &&
           _current->tab->header() != TabHeader::loading;
}

void TabShell::finishFirstFrame() {
    if (std::exchange(_firstFrameShown, true)) {
        return;
    }
    if (_watchedWindow) {
        _watchedWindow->removeEventFilter(this);
        if (QWindow* handle = _watchedWindow->windowHandle()) {
            handle->removeEventFilter(this);
        }
    }
    // Queued, so that the frame that is being painted is on the screen first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            takeKeyboardFromThePage();
            emit firstFrameShown();
            askForNextTab();
        },
        Qt::QueuedConnection);
}

void TabShell::takeKeyboardFromThePage() {
    // The window starts with the keyboard on the page that holds the shell, which a reader cannot
    // name: the tab chosen in the navigation bar says where the user is, and Tab goes on from it.
    const QWidget* focused = window()->focusWidget();
    if (!focused || focused == this || focused->isAncestorOf(this)) {
        _navigationBar->focusChoice();
    }
}

void TabShell::createTab(Stage& stage) {
    if (stage.tab) {
        return;
    }
    stage.tab = stage.spec.create(_app);
    stage.tab->hide();
    nameTab(stage.tab, stage.spec, _app.l10n());
    _tabs->add(expanded(stage.tab));
    _appBar->addTab(*stage.tab);
    connect(stage.tab, &StageTab::headerChanged, this, &TabShell::refreshAppBar);
}

void TabShell::askForNextTab() {
    QCoreApplication::postEvent(this, new QEvent(makeNextTab), belowRepaints);
}

void TabShell::createNextTab() {
    const auto missing = std::ranges::find(_stages, nullptr, &Stage::tab);
    if (missing == _stages.end()) {
        return;
    }
    {
        const QScopedValueRollback refreshing(_refreshing, true);
        createTab(*missing);
    }
    askForNextTab();
}

void TabShell::refresh() {
    // A tab may change the state while it is being made, entered or left.
    if (_refreshing) {
        QMetaObject::invokeMethod(this, &TabShell::refresh, Qt::QueuedConnection);
        return;
    }
    const QScopedValueRollback refreshing(_refreshing, true);
    SettingsStore& settings = _app.state.settings();
    _deviceBanners->setVisible(!settings.isRecording());
    _navigationBar->setVisible(!settings.isRecording());
    refreshDestinations();

    QList<int> existing;
    for (const Stage& stage : _stages) {
        existing.append(stage.spec.index);
    }
    const auto shown = _current ? std::optional(_current->spec.index) : std::nullopt;
    const int wanted = settings.currentTabIndex();
    const auto index = resolveTab(wanted, shown, existing, _visibleTabs);
    if (!index) {
        return;
    }
    if (*index != wanted) {
        _app.navigator.showTab(*index);
    }
    const int chosen = static_cast<int>(_visibleTabs.indexOf(*index));
    const QWidget* focused = QApplication::focusWidget();
    const bool keyboardOnTheBar = focused && _navigationBar->isAncestorOf(focused);
    const bool moved = _navigationBar->selected() != chosen;
    _navigationBar->setSelected(chosen);
    // A tab shown by a flow rather than by the bar leaves the keyboard on the tab it left, which
    // would say the user is still there: it moves to the tab chosen.
    if (keyboardOnTheBar && moved) {
        _navigationBar->focusChoice();
    }
    select(_stages[existing.indexOf(*index)]);
}

void TabShell::refreshDestinations() {
    const Project* project = _app.state.projects().activeProject();
    const bool backTranslating = !_app.state.collections().isViewingCollection() && project &&
                                 project->bundleType == BundleType::backTranslation;
    QList<Choice> destinations;
    _visibleTabs.clear();
    for (const auto& [spec, tab] : _stages) {
        if (!backTranslating || spec.inBackTranslationProjects) {
            _visibleTabs.append(spec.index);
            destinations.append({.icon = spec.icon,
                                 .selectedIcon = spec.selectedIcon,
                                 .tooltip = (_app.l10n().*spec.label)()});
        }
    }
    _navigationBar->setChoices(destinations);
}

void TabShell::select(Stage& stage) {
    if (_current == &stage) {
        return;
    }
    createTab(stage);
    _landing.clear();
    const QWidget* focus = QApplication::focusWidget();
    bool focusWasInTab = false;
    if (const Stage* previous = std::exchange(_current, &stage)) {
        focusWasInTab = focus && previous->tab->isAncestorOf(focus);
        previous->tab->setCurrent(false);
        previous->tab->hide();
    }
    stage.tab->setCurrent(true);
    stage.tab->show();
    // A choice made by keyboard in one tab, such as a passage, leads on to the next: the focus
    // goes with it, rather than to the navigation bar, onto the new tab's first control, so that
    // a screen reader lands on something that it can name.
    if (focusWasInTab) {
        landKeyboard(*stage.tab);
    }
    refreshAppBar();
}

void TabShell::landKeyboard(QWidget& tab) {
    // The tab still shows what it showed before the choice, and hears of it only after the shell:
    // its first control is known once it has caught up. Meanwhile the tab itself holds the
    // keyboard, so that none of the controls that it is about to replace passes it on.
    _landing = &tab;
    if (_landed) {
        _landed->removeEventFilter(this);
        _landed.clear();
    }
    tab.installEventFilter(this);
    tab.setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(this, &TabShell::finishLanding, Qt::QueuedConnection);
}

void TabShell::finishLanding() {
    // The window's own focus, which it keeps while another application is active. None is left
    // when the control that held it was deleted.
    const QWidget* held = _landing ? _landing->window()->focusWidget() : nullptr;
    if (!_landing || (held && held != _landing)) {
        return;
    }
    // Without a control yet, as while the tab loads, the tab keeps the keyboard and Tab reaches
    // its first control.
    QWidget* first = focusStops(*_landing).value(0);
    if (!first) {
        _landing->setFocus(Qt::OtherFocusReason);
        return;
    }
    _landed = first;
    first->installEventFilter(this);
    focusStop(*first, Qt::TabFocusReason);
}

void TabShell::followLanding(const QEvent& event) {
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::MouseButtonPress) {
        _landing.clear();
    } else if (event.type() == QEvent::LayoutRequest) {
        // What the tab shows has changed, as when what it was loading has come.
        QMetaObject::invokeMethod(this, &TabShell::finishLanding, Qt::QueuedConnection);
    }
}

void TabShell::followFocus(const QWidget* now) {
    if (!_landing) {
        return;
    }
    if (!now) {
        QMetaObject::invokeMethod(this, &TabShell::finishLanding, Qt::QueuedConnection);
    } else if (now != _landing && now != _landed) {
        _landing.clear();
    }
}

bool TabShell::focusNextPrevChild(bool next) {
    // Qt asks for the next control also when the focused one hides, as when the tab replaces what
    // it showed.
    const QWidget* focused = QApplication::focusWidget();
    if (_landing && _landing->isVisible() && focused && _landing->isAncestorOf(focused) &&
        !focused->isVisible()) {
        landKeyboard(*_landing);
        return true;
    }
    _landing.clear();
    return QWidget::focusNextPrevChild(next);
}

void TabShell::refreshAppBar() {
    if (_current) {
        _appBar->showFor(*_current->tab, _current->spec.offersKeyTerms);
    }
}

void TabShell::showSavingNotice(bool failing) {
    _savingNotice->setVisible(failing);
    if (failing && !_app.ui.pages.isAtHome()) {
        _app.ui.snackBars.showError(_app.l10n().savingFailingNotice());
    }
}

} // namespace orvel
