#include "app/tab_shell.h"

#include "app/main_window.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "support/app/test_app.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/context/stage_tab.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/page.h"

#include <QApplication>

namespace orvel {
namespace {

/// A tab that goes by the name "tab N", with a header button "action N" and a button "go N".
class NumberedTab : public StageTab {
public:
    explicit NumberedTab(int index) {
        setObjectName(u"tab %1"_s.arg(index));
        addHeaderAction(new IconButton({.icon = Icon::Add, .tooltip = u"action %1"_s.arg(index)}));
        auto* go = new Button({});
        go->setText(u"go %1"_s.arg(index));
        setLayout(column({go}));
    }

    using StageTab::setHeader;
};

template <int index>
StageTabSpec stage(QString (AppLocalizations::*label)() const, bool inBackTranslation = true) {
    return {.index = index,
            .icon = Icon::Circle,
            .label = label,
            .inBackTranslationProjects = inBackTranslation,
            .create = [](const AppScope&) -> StageTab* { return new NumberedTab(index); }};
}

class Shell : public testing::Test {
protected:
    Shell() {
        app.context().ui.pages.setHome(new TabShell(
            app.context(), {stage<tabIndex::choose>(&AppLocalizations::navChoose),
                            stage<tabIndex::translate>(&AppLocalizations::navTranslate),
                            stage<tabIndex::refine>(&AppLocalizations::navRefine, false)}));
        // The application's own shell must be gone before the tab is set, or it has a say in it.
        test::drainEvents();
        settings.setTabIndex(tabIndex::choose);
        app->settle();
    }

    NumberedTab& tab() { return *app->all<NumberedTab>().at(0); }

    test::TestApp app;
    SettingsStore& settings = app.state().settings();
};

TEST_F(Shell, SwitchesBetweenLivingTabsAndTheirButtons) {
    const NumberedTab& choose = tab();
    app->click(app.l10n().navRefine());

    EXPECT_EQ(settings.currentTabIndex(), tabIndex::refine);
    EXPECT_TRUE(app->shows(u"tab 3"_s) && app->shows(u"action 3"_s));
    EXPECT_FALSE(app->shows(u"tab 0"_s) || app->shows(u"action 0"_s));
    EXPECT_TRUE(tab().isCurrent());
    EXPECT_FALSE(choose.isCurrent());

    settings.setUiLanguage(u"fr"_s);
    app->click(u"Choisir"_s);
    EXPECT_EQ(&tab(), &choose);
}

// A start leaves the keyboard on nothing that a reader can name, unless the shell takes it.
TEST_F(Shell, StartsTheKeyboardOnTheChosenTabOfTheNavigationBar) {
    EXPECT_TRUE(test::waitUntil([&] { return test::focusedName() == app.l10n().navChoose(); }))
        << test::focusedName().toStdString();
    app->press(Qt::Key_Tab);
    EXPECT_NE(test::focusedName(), app.l10n().navChoose());
}

// A tab that a flow shows, not the bar, takes the keyboard along from the tab it leaves, which
// would say the user is still there.
TEST_F(Shell, TheKeyboardOnTheBarFollowsATabThatAFlowShows) {
    ASSERT_TRUE(test::waitUntil([&] { return test::focusedName() == app.l10n().navChoose(); }));
    settings.setTabIndex(tabIndex::refine);
    EXPECT_TRUE(test::waitUntil([&] { return test::focusedName() == app.l10n().navRefine(); }))
        << test::focusedName().toStdString();
    app->click(u"go 3"_s);
    settings.setTabIndex(tabIndex::translate);
    EXPECT_TRUE(app->shows(u"tab 2"_s));
    EXPECT_NE(test::focusedName(), app.l10n().navTranslate()) << "the keyboard was in the tab";
}

TEST_F(Shell, NeverStaysOnATabThatIsNotOffered) {
    settings.setTabIndex(tabIndex::understand);
    EXPECT_TRUE(app->shows(u"tab 2"_s));
    settings.setTabIndex(tabIndex::share);
    EXPECT_TRUE(app->shows(u"tab 2"_s));
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::translate);

    settings.setTabIndex(tabIndex::refine);
    app->settle();
    Project project = *app.state().projects().activeProject();
    project.bundleType = BundleType::backTranslation;
    app.state().projects().updateProject(project);
    EXPECT_TRUE(app->shows(u"tab 0"_s));
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::choose);
    EXPECT_EQ(app->find<NavigationBar>().count(), 2);
}

TEST_F(Shell, TakesTheKeyboardFocusAlongToTheTabThatAChoiceOpens) {
    QWidget& choose = tab();
    app->find(u"go 0"_s).setFocus(Qt::TabFocusReason);
    settings.setTabIndex(tabIndex::translate);
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"go 2"_s));

    // A tab chosen in the navigation bar leaves the focus there.
    auto* const navigation = app->find<NavigationBar>().findChild<Pressable*>();
    navigation->setFocus(Qt::TabFocusReason);
    settings.setTabIndex(tabIndex::choose);
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), navigation);
    EXPECT_TRUE(choose.isVisible());
}

/// A tab that, as a real one, catches up with a choice only after the shell has shown it: each
/// time it is entered it puts a new control "now N" in the place of the old one, before "later N".
/// Until `load()`, it shows none of them, as while it loads.
class CatchingUpTab : public StageTab {
public:
    explicit CatchingUpTab(int index) : _index(index), _later(button(u"later %1"_s.arg(index))) {
        setLayout(column({_rows, _later}));
        _later->hide();
        connect(this, &StageTab::entered, this, [this] {
            QMetaObject::invokeMethod(this, [this] { catchUp(); }, Qt::QueuedConnection);
        });
    }

    void load() {
        _loaded = true;
        catchUp();
    }

private:
    static Button* button(const QString& text) {
        auto* made = new Button({});
        made->setText(text);
        return made;
    }

    void catchUp() {
        if (!_loaded) {
            return;
        }
        delete _now;
        Button* now = button(u"now %1"_s.arg(_index));
        _rows->add(now);
        _now = now;
        _later->show();
    }

    int _index;
    FlexLayout* _rows = column();
    QPointer<Button> _now;
    Button* _later;
    bool _loaded = false;
};

TEST_F(Shell, LandsTheKeyboardAtTheStartOfATabOnlyOnceTheTabHasCaughtUp) {
    auto* shell =
        new TabShell(app.context(), {stage<tabIndex::choose>(&AppLocalizations::navChoose),
                                     {.index = tabIndex::translate,
                                      .icon = Icon::Circle,
                                      .label = &AppLocalizations::navTranslate,
                                      .create = [](const AppScope&) -> StageTab* {
                                          return new CatchingUpTab(tabIndex::translate);
                                      }}});
    app.context().ui.pages.setHome(shell);
    app->settle();
    const auto chooseByKeyboard = [&] {
        settings.setTabIndex(tabIndex::choose);
        app->settle();
        app->find(u"go 0"_s).setFocus(Qt::TabFocusReason);
        // As once the keyboard has moved the focus, when a control that goes away hands it on.
        app.window().setAttribute(Qt::WA_KeyboardFocusChange);
        settings.setTabIndex(tabIndex::translate);
        app->settle();
    };
    chooseByKeyboard();
    auto& loading = *app->all<CatchingUpTab>().at(0);
    EXPECT_EQ(QApplication::focusWidget(), &loading);
    // A screen reader names what holds the keyboard, here the tab, as the navigation bar does.
    EXPECT_EQ(test::focusedName(), app.l10n().navTranslate());
    loading.load();
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"now 2"_s));

    // A tab that still shows the last choice replaces the control that the keyboard reached, and
    // may do so again.
    chooseByKeyboard();
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"now 2"_s));
    loading.load();
    app->settle();
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"now 2"_s));

    app->press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"later 2"_s));
}

TEST_F(Shell, LeavesTheWholeWindowToARecording) {
    settings.setRecording(true);
    tab().setHeader(TabHeader::none);
    app->settle();
    EXPECT_EQ(tab().size(), app.window().size());

    settings.setRecording(false);
    tab().setHeader(TabHeader::loading);
    EXPECT_TRUE(app->shows(app.l10n().navChoose()) && app->shows(app.l10n().infoTooltip()));
    EXPECT_FALSE(app->shows(u"action 0"_s));
}

/// What the tabs of a shell went through, in order.
QStringList& tabEvents() {
    static QStringList events;
    return events;
}

/// Says when it is made and when it is painted.
class LoggedTab : public StageTab {
public:
    explicit LoggedTab(int index) : _index(index) { tabEvents().append(u"made %1"_s.arg(index)); }

    using StageTab::setHeader;

protected:
    void paintEvent(QPaintEvent* event) override {
        tabEvents().append(u"painted %1"_s.arg(_index));
        StageTab::paintEvent(event);
    }

private:
    int _index;
};

template <int index>
StageTabSpec loggedStage(QString (AppLocalizations::*label)() const) {
    return {.index = index,
            .icon = Icon::Circle,
            .label = label,
            .create = [](const AppScope&) -> StageTab* { return new LoggedTab(index); }};
}

TEST(ShellStart, MakesTheOtherTabsOnlyOnceTheShownOneIsPainted) {
    test::TestApp app;
    app.state().settings().setTabIndex(tabIndex::choose);
    app->settle();
    tabEvents().clear();
    app.context().ui.pages.setHome(new TabShell(
        app.context(), {loggedStage<tabIndex::choose>(&AppLocalizations::navChoose),
                        loggedStage<tabIndex::translate>(&AppLocalizations::navTranslate),
                        loggedStage<tabIndex::refine>(&AppLocalizations::navRefine)}));

    ASSERT_TRUE(test::waitUntil([] { return tabEvents().contains(u"made 3"_s); }));
    const QStringList& events = tabEvents();
    EXPECT_EQ(events.first(), u"made 0"_s);
    EXPECT_LT(events.indexOf(u"painted 0"_s), events.indexOf(u"made 2"_s)) << events.join(u", ");
    EXPECT_LT(events.indexOf(u"made 2"_s), events.indexOf(u"made 3"_s));
}

TEST(ShellStart, WaitsForTheShownTabToShowItsContentNotItsLoading) {
    test::TestApp app;
    app.state().settings().setTabIndex(tabIndex::choose);
    app->settle();
    tabEvents().clear();
    auto* shell = new TabShell(app.context(),
                               {loggedStage<tabIndex::choose>(&AppLocalizations::navChoose),
                                loggedStage<tabIndex::translate>(&AppLocalizations::navTranslate)});
    int firstFrames = 0;
    QObject::connect(shell, &TabShell::firstFrameShown, [&firstFrames] { ++firstFrames; });
    auto& shown = dynamic_cast<LoggedTab&>(*shell->findChild<StageTab*>());
    shown.setHeader(TabHeader::loading);
    app.context().ui.pages.setHome(shell);

    ASSERT_TRUE(test::waitUntil([] { return tabEvents().contains(u"painted 0"_s); }));
    // The frame's call after it is painted, and then the tab that it would ask for.
    test::deliverPostedEvents();
    test::deliverPostedEvents();
    EXPECT_FALSE(tabEvents().contains(u"made 2"_s));
    EXPECT_EQ(firstFrames, 0);
    EXPECT_FALSE(shell->hasShownFirstFrame());

    shown.setHeader(TabHeader::full);
    shown.update();
    ASSERT_TRUE(test::waitUntil([] { return tabEvents().contains(u"made 2"_s); }));
    EXPECT_EQ(firstFrames, 1);
    EXPECT_TRUE(shell->hasShownFirstFrame());
    shown.update();
    test::drainEvents();
    EXPECT_EQ(firstFrames, 1);
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

/// The real window's header: the way into the brief shows only where the assistant is offered.
TEST(ShellHeader, OffersTheBriefOnlyWhereTheAssistantIs) {
    const auto offerAssist = [](test::TestApp& app) {
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        app.state().settings().setOrvelAssistEnabled(true);
        app->settle();
    };
    {
        test::TestApp app;
        offerAssist(app);
        EXPECT_FALSE(app->shows(app.l10n().translationBriefTitle()));
    }
    test::TestApp app({.cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                           u"https://127.0.0.1:9"_s, {}, u"key"_s)});
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().translationBriefTitle()));
    offerAssist(app);
    ASSERT_TRUE(app->waitFor(app.l10n().translationBriefTitle()));
    app->click(app.l10n().translationBriefTitle());
    EXPECT_TRUE(app->waitFor(app.l10n().briefEmptyState()));
}

} // namespace
} // namespace orvel
