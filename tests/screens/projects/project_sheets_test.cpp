/*
 * Drives the project sheets through a whole test app or a bare test window: the selector, the new
 * project sheet, the stages, the collection sheet and the sheet that asks about a starter's copy.
 * Most tests put records straight into the stores, open a sheet, act on it by click or key, and
 * then check both what the window shows and what the stores hold. Sheets that give an answer hand
 * back a future, which is awaited after the action that closes the sheet. Tiles and buttons may be
 * made after a sheet opens, so checks that depend on them settle or poll first. The helpers at the
 * top share the app they are given and leave it changed for the test that called them.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/display_text.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/projects/collection_sheet.h"
#include "screens/projects/project_groups.h"
#include "screens/projects/project_name_sheets.h"
#include "screens/projects/project_selector_sheet.h"
#include "screens/projects/project_stages_sheet.h"
#include "screens/projects/project_tiles.h"
#include "services/projects/collection_form.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "support/waiting.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/projects/project_indicator_button.h"
#include "views/projects/starter_copy_sheet.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::focusedName;
using test::namedProject;
using test::TestApp;

/// Puts `project` in the bin, deleted but not yet for good.
void putInTheBin(TestApp& app, const Project& project) {
    // The project goes in live and is then deleted by its id, so the bin receives it in the way
    // that a deletion in the app would put it there. The store must know the id before the second
    // call names it.
    app.state().projects().putProject(project);
    app.state().projects().softDeleteProject(project.id);
}

/// Whether the keyboard comes to the tile of the project that is active by then.
bool focusComesToTheActiveTile(TestApp& app) {
    // The name is read once, before the waiting starts, so any change of the active project must
    // be done by now. Focus is compared by name, so no other control may bear the active project's
    // name.
    const QString active = app.state().projects().activeProject()->name;
    return test::waitUntil([&] { return focusedName() == active; });
}

/// Opens the selector on Hill, a project in the bin, and presses the button of Hill's called
/// `tooltip` from the keyboard.
void pressTheBinnedHillsButton(TestApp& app, const QString& tooltip) {
    putInTheBin(app, namedProject(u"Hill"_s));
    showProjectSelectorSheet(app.context().projects);
    app->settle();
    // The focus is set after the sheet has settled, so that the focus which the sheet gives on
    // opening does not take it away again. The Space that follows goes to whatever holds the
    // keyboard, so it must be this button.
    app->find(tooltip).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
}

/// Puts so many projects in, "Project 0" on, every tenth of them in the bin.
void putManyProjects(TestApp& app, int count) {
    for (int index = 0; index < count; ++index) {
        const Project project = namedProject(u"Project %1"_s.arg(index));
        app.state().projects().putProject(project);
        // The ninth, nineteenth and so on go to the bin, counting from 0: 200 projects leave 180
        // live and 20 deleted, and "Project 0" stays live. A count under 10 would leave the bin
        // empty.
        if (index % 10 == 9) {
            app.state().projects().softDeleteProject(project.id);
        }
    }
}

/// Opens the selector on a thousand projects, more than it makes tiles for at once: whether the
/// keyboard then comes to the active one.
bool openOnManyProjects(TestApp& app) {
    // This makes 900 live projects and 100 in the bin, beside the one that the app starts with.
    // The result is true once the active tile has the keyboard, which may be well before the last
    // tiles exist.
    putManyProjects(app, 1000);
    app->settle();
    showProjectSelectorSheet(app.context().projects);
    return focusComesToTheActiveTile(app);
}

QStringList namesOf(const QList<const Project*>& projects) {
    QStringList names;
    // The projection reads the name through each pointer, so none may be null. The order of the
    // list is kept, which is what the tests of grouping compare.
    std::ranges::transform(projects, std::back_inserter(names), &Project::name);
    return names;
}

TEST(ProjectGroups, PutTheActiveAndTheLatestFirst) {
    QList<Project> all{namedProject(u"old"_s),
                       namedProject(u"active"_s),
                       namedProject(u"new"_s),
                       namedProject(u"gone"_s),
                       namedProject(u"just gone"_s, ProjectType::resource),
                       namedProject(u"shared"_s, ProjectType::resource)};
    // The dates run against the order in the list, so a grouping that merely kept the order of its
    // input would fail. "new" stands after "old" in the list but must come before it, and "just
    // gone", deleted in February, must come before "gone", deleted in January.
    all[2].updatedAt = test::at("2026-01-01T00:00:00Z");
    all[3].deletedAt = test::at("2026-01-01T00:00:00Z");
    all[4].deletedAt = test::at("2026-02-01T00:00:00Z");
    // The active project is given by its id, which the builder makes from the name: "active"
    // becomes "id-active". It leads the live group although "new" has the later date set here.
    // "just gone" is a resource, yet it belongs to the bin and not to the resources: deletion
    // counts before the type.
    const ProjectGroups groups = groupProjects(all, u"id-active"_s);
    EXPECT_EQ(namesOf(groups.live), (QStringList{u"active"_s, u"new"_s, u"old"_s}));
    EXPECT_EQ(namesOf(groups.resources), QStringList{u"shared"_s});
    EXPECT_EQ(namesOf(groups.deleted), (QStringList{u"just gone"_s, u"gone"_s}));
}

TEST(ProjectSelector, KeepsTheOnlyProjectAndRenamesIt) {
    TestApp app;
    // The store now holds two records, but a shared resource does not count as another project to
    // fall back on. Removing the first must still be refused, with the reason shown and the action
    // disabled.
    app.state().projects().putProject(namedProject(u"Shared"_s, ProjectType::resource));
    showProjectSelectorSheet(app.context().projects);
    app->rightClick(u"project-1"_s);
    EXPECT_TRUE(app->shows(u"Can't remove the only project. Add another first."_s));
    EXPECT_FALSE(app->find(u"Remove"_s).isEnabled());

    app->click(u"Edit"_s);
    app->fill(app->find(u"Project name"_s), u" "_s);
    EXPECT_FALSE(app->find(u"Save"_s).isEnabled());
    // The space typed after the name must not reach the store: "Luke " is saved as "Luke". Return
    // saves from within the field, without a click on Save.
    app->type(u"Luke "_s);
    app->press(Qt::Key_Return);
    EXPECT_EQ(app.state().projects().activeProject()->name, u"Luke"_s);
    EXPECT_TRUE(app->shows(u"Luke"_s));
}

TEST(ProjectSelector, ShowsOnlyTheEmptyStateWithoutLiveOrDeletedProjects) {
    // This install starts without a live project. The resource put in next must not count as one,
    // so the sheet keeps to its empty state and leaves out the heading for resources too.
    TestApp app({.install = test::Install::withIdentity});
    app.state().projects().putProject(namedProject(u"Shared"_s, ProjectType::resource));
    showProjectSelectorSheet(app.context().projects);
    EXPECT_TRUE(app->shows(u"No projects yet"_s));
    EXPECT_FALSE(app->shows(u"Shared"_s));
    EXPECT_FALSE(app->shows(u"Resources"_s));

    putInTheBin(app, namedProject(u"Hill"_s));
    // The sheet is open while the bin gains its first project, so it has to rebuild itself.
    // Waiting for the heading of the bin comes first, as the two checks after it look at once and
    // do not wait.
    EXPECT_TRUE(app->waitFor(u"deleted"_s));
    EXPECT_TRUE(app->shows(u"Shared"_s));
    EXPECT_FALSE(app->shows(u"No projects yet"_s));
}

TEST(ProjectSelector, SwitchesBetweenACollectionAndAProject) {
    TestApp app;
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s}) {
        app.state().projects().putProject(namedProject(name));
    }
    app.state().projects().softDeleteProject(u"id-C"_s);
    // The members are two live projects, one in the bin and an id that no project has. The tile
    // counts three for these four ids, so its label is not simply the length of the list.
    app.state().collections().createCollection(
        {.id = u"c"_s, .name = u"All"_s, .projectIds = {u"id-A"_s, u"id-B"_s, u"id-C"_s, u"x"_s}});
    showProjectSelectorSheet(app.context().projects);
    app->click(u"3 projects"_s);
    // Each name is expected inside its own marks of direction, with the separator and the "View
    // only" part outside them. A plain "All · View only" is a different string, and would not
    // match.
    EXPECT_TRUE(app->shows(isolated(u"All"_s) + u" · View only"_s));
    EXPECT_TRUE(app->shows(isolated(u"A"_s) + u", "_s + isolated(u"B"_s)));

    // The future is taken before the click and awaited after it, as the choice is what completes
    // it. Choosing a project also leaves the collection that was in view, so the bar names B
    // alone.
    auto chosen = showProjectSelectorSheet(app.context().projects);
    app->click(u"id-B"_s);
    EXPECT_EQ(test::await(std::move(chosen)), u"id-B"_s);
    EXPECT_FALSE(app.state().collections().isViewingCollection());
    EXPECT_EQ(app->find<ProjectIndicatorButton>().toolTip(), u"B"_s);

    // Which tile is the current one is drawn by a radio icon alone; a screen reader hears it.
    showProjectSelectorSheet(app.context().projects);
    // The cast is to a reference, so a control of another type found under this id throws and
    // fails the test, where a null pointer would crash it.
    EXPECT_EQ(dynamic_cast<SelectorTile&>(app->find(u"id-B"_s)).selectedState(), true);
    EXPECT_EQ(dynamic_cast<SelectorTile&>(app->find(u"id-A"_s)).selectedState(), false);
    // The keyboard meets a binned project's buttons without its name between them.
    for (const QString& button : {u"Restore"_s, u"Delete permanently"_s}) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&app->find(button))
                      ->text(QAccessible::Description),
                  u"C"_s);
    }
}

// As a list of choices, the selector starts the keyboard at the current one, not at its add
// button.
TEST(ProjectSelector, OpensAtTheActiveProjectOrTheViewedCollection) {
    TestApp app;
    app.state().projects().putProject(namedProject(u"Hill"_s));
    app.state().collections().createCollection(
        {.id = u"c"_s, .name = u"All"_s, .projectIds = {u"id-Hill"_s}});
    const QString active = app.state().projects().activeProjectId();
    // The cases share one app and run in this order: first no collection is in view, then the
    // second case enters one and stays there. A case added after it would start inside the
    // collection view.
    const std::pair<QString, std::function<void()>> cases[] = {
        {active, [] {}},
        {u"collection-c"_s, [&] { app.context().navigator.enterCollectionView(u"c"_s); }},
    };
    for (const auto& [tile, arrange] : cases) {
        arrange();
        showProjectSelectorSheet(app.context().projects);
        ASSERT_TRUE(app->waitFor(tile));
        app->settle();
        EXPECT_EQ(QApplication::focusWidget(), &app->find(tile)) << qPrintable(focusedName());
        // Going home closes the sheet, so that the next round finds the tiles of a new selector
        // and not those of the one before.
        app.context().ui.pages.returnHome();
        app->settle();
    }
}

// The button may cut a long collection name; its tooltip names it whole.
TEST(ProjectSelector, TheIndicatorsTooltipNamesALongCollectionWhole) {
    TestApp app;
    app.state().projects().putProject(namedProject(u"A"_s));
    // Twelve words of nine letters with eleven spaces make 119 characters. The tooltip must hold
    // them all, whatever the label beside it has room for.
    const QString name = QStringList(12, u"Riverside"_s).join(u' ');
    app.state().collections().createCollection(
        {.id = u"c"_s, .name = name, .projectIds = {u"id-A"_s}});
    showProjectSelectorSheet(app.context().projects);
    app->click(u"1 project"_s);
    ASSERT_TRUE(app.state().collections().isViewingCollection());
    EXPECT_EQ(app->find<ProjectIndicatorButton>().toolTip(), isolated(name) + u" · View only"_s);
}

// A name from a bundle may run to pages, which a reader would hear again with each button.
TEST(ProjectSelector, ABinnedProjectsButtonsNameItInAFewWords) {
    TestApp app;
    QString name;
    // The loop adds ten characters at a time, so it ends at exactly 5000, with the word 500 times
    // over. A description that was not cut would be far over the limit checked below.
    while (name.size() < 5000) {
        name += u"Riverside "_s;
    }
    putInTheBin(app, namedProject(name, ProjectType::health));
    showProjectSelectorSheet(app.context().projects);
    for (const QString& button : {u"Restore"_s, u"Delete permanently"_s}) {
        const QString heard = QAccessible::queryAccessibleInterface(&app->find(button))
                                  ->text(QAccessible::Description);
        EXPECT_TRUE(heard.startsWith(u"Riverside Riverside"_s)) << heard.toStdString();
        EXPECT_LE(heard.size(), 81);
    }
}

// By the keyboard alone: a project put back from the bin takes the focus with it, and one removed
// by its menu leaves the focus on the tile that takes its place.
TEST(ProjectSelector, TheKeyboardStaysWithTheTilesAsProjectsGoAndComeBack) {
    TestApp app;
    // Space on Restore destroys the button that holds the keyboard, as the project leaves the bin.
    // The focus is polled, because the tile that should receive it may be made a moment later.
    pressTheBinnedHillsButton(app, app.l10n().restoreTooltip());
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == u"Hill"_s; }))
        << qPrintable(focusedName());

    // The tile may hold several icon buttons, so the one that opens the menu is picked by its
    // tooltip. If none matched, the focus would stay on the tile and the wait for the menu below
    // would fail.
    for (auto* more : app->find(u"id-Hill"_s).findChildren<IconButton*>()) {
        if (more->toolTip() == app.l10n().moreActions()) {
            more->setFocus(Qt::TabFocusReason);
        }
    }
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().stagesTitle()));
    app->settle();
    app->press(Qt::Key_End);
    // This must stop the test if it fails: Return acts on whatever item has the focus, and on
    // another item the later checks would tell nothing about removal.
    ASSERT_EQ(focusedName(), app.l10n().removeAction());
    app->press(Qt::Key_Return);
    EXPECT_TRUE(focusComesToTheActiveTile(app)) << qPrintable(focusedName());
}

// By the keyboard alone: a project deleted for good leaves the focus on the tile that takes its
// place, or on the one before it when it was the last of its group.
TEST(ProjectSelector, TheKeyboardStaysInTheListWhenTheLastBinnedProjectGoesForGood) {
    TestApp app;
    pressTheBinnedHillsButton(app, app.l10n().deletePermanentlyTooltip());
    ASSERT_TRUE(app->waitFor(app.l10n().deleteProject()));
    app->settle();
    // One Tab moves from where the dialog starts the keyboard to the button that deletes, and
    // Space presses it. If the order of the dialog's buttons changes, this step must follow, or
    // the wait for the project to vanish runs out.
    app->press(Qt::Key_Tab);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !app.state().projects().findProject(u"id-Hill"_s); }));
    // Hill was alone in the bin, so no tile takes its place there. The one before it is the app's
    // own project, which is also the active one.
    EXPECT_TRUE(focusComesToTheActiveTile(app)) << qPrintable(focusedName());
}

/// Years of work, or a damaged list, may hold thousands of projects.
TEST(ProjectSelector, OpensInTimeThatGrowsWithTheNumberOfProjectsNotItsSquare) {
    const auto openingTime = [](int count) {
        TestApp app;
        for (int index = 0; index < count; ++index) {
            app.state().projects().putProject(namedProject(u"Project %1"_s.arg(index)));
        }
        // The clock starts after the records are in, so the cost of filling the store is left out.
        // The check for "Project 0" lies inside the measured span, so the first tiles must exist
        // before the time is read.
        const test::ThreadClock clock;
        showProjectSelectorSheet(app.context().projects);
        EXPECT_TRUE(app->shows(u"Project 0"_s));
        return clock.elapsed();
    };
    const qint64 few = openingTime(150);
    const qint64 many = openingTime(600);
    // Four times as many projects should take about four times as long, while work that grew with
    // the square would take sixteen times. The limit of eight stands between the two, with room
    // for noise on either side. For example, 10 ms for 150 projects allows less than 80 ms for
    // 600.
    EXPECT_LT(many, 8 * few) << few << " ms for 150 projects, " << many << " ms for 600";
}

// Years of work may hold thousands of projects: the selector opens with the first of their tiles,
// makes the others after in their places, and the keyboard waits for the viewed collection's.
TEST(ProjectSelector, MakesTheTilesOfManyProjectsAfterTheFirstInTheirOrder) {
    TestApp app;
    putManyProjects(app, 200);
    app.state().collections().createCollection(
        {.id = u"c"_s, .name = u"All"_s, .projectIds = {u"id-Project 0"_s}});
    app.context().navigator.enterCollectionView(u"c"_s);
    app->settle();
    showProjectSelectorSheet(app.context().projects);
    // The tiles are counted straight after opening. Settling first would let the sheet make the
    // rest of the 200 and more, and the check that it opens with a part of them would fail.
    EXPECT_LT(app.window().findChildren<SelectorTile*>().size(), 100);
    ASSERT_TRUE(test::waitUntil([&] {
        // The tile may not exist at the first tries, so this asks with tryFind, which allows for
        // its absence, and asks again until it has the focus.
        return QApplication::focusWidget() == app->tryFind(u"collection-c"_s);
    })) << qPrintable(focusedName());
    app->settle();

    const ProjectGroups groups = groupProjects(app.state().projects().allProjectsIncludingDeleted(),
                                               app.state().projects().activeProjectId());
    // The expected order is live projects, then the collection, then the bin, each group as
    // groupProjects sorts it. Comparing whole lists also catches a tile that is made twice or left
    // out where the first batch of tiles meets the next.
    QStringList expected = namesOf(groups.live) << u"All"_s;
    expected << namesOf(groups.deleted);
    QStringList names;
    std::ranges::transform(app->all<ListRow>(), std::back_inserter(names),
                           [](const ListRow* tile) { return tile->title().text(); });
    EXPECT_EQ(names, expected);
}

// By the keyboard alone: Shift+Tab from the top of the sheet goes round to the last tile of the
// list, though many projects make it only after the sheet opens.
TEST(ProjectSelector, ShiftTabFromTheTopReachesTheLastTileOfManyProjects) {
    TestApp app;
    ASSERT_TRUE(openOnManyProjects(app)) << qPrintable(focusedName());
    // The first Shift+Tab goes from the active tile up to the button for a new project, the first
    // stop of the sheet. The second leaves from there, and so has to come round to the end of a
    // list that is still being made.
    app->press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusedName(), app.l10n().newProject());
    app->press(Qt::Key_Tab, Qt::ShiftModifier);

    const ProjectGroups groups = groupProjects(app.state().projects().allProjectsIncludingDeleted(),
                                               app.state().projects().activeProjectId());
    const QString last = groups.deleted.last()->name;
    // Every project in the bin has a delete button with the same tooltip, so the tooltip alone
    // cannot tell the last from the first made. The accessible description carries the project's
    // name and does. The const_cast is there because the query takes a pointer to a non-const
    // object.
    const auto describes = [](const QWidget* focused) {
        return QAccessible::queryAccessibleInterface(const_cast<QWidget*>(focused))
            ->text(QAccessible::Description);
    };
    EXPECT_TRUE(test::waitUntil([&] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && focused->toolTip() == app.l10n().deletePermanentlyTooltip() &&
               describes(focused) == last;
    })) << qPrintable(focusedName());
}

// By the keyboard alone: Tab from the last tile made so far waits there for the next, and goes on
// to it, rather than round to the top of the sheet before the rest of the list exists.
TEST(ProjectSelector, TabFromTheLastTileMadeSoFarGoesOnToTheNext) {
    TestApp app;
    ASSERT_TRUE(openOnManyProjects(app)) << qPrintable(focusedName());
    // The focused tile lies somewhere within the scroll area, so its parents are climbed until one
    // is a scroll area. The climb ends in null if there is none, and the assertion after it stops
    // the test.
    QWidget* list = QApplication::focusWidget()->parentWidget();
    while (list && !qobject_cast<QAbstractScrollArea*>(list)) {
        list = list->parentWidget();
    }
    ASSERT_TRUE(list);

    // A press that comes before the event loop turns again, as the keys of one held down do.
    QWidget* waiting = focusStops(*list).constLast();
    const QString last = groupProjects(app.state().projects().allProjectsIncludingDeleted(),
                                       app.state().projects().activeProjectId())
                             .deleted.last()
                             ->name;
    // The last project in the bin is last in the list, so if its button were already the last
    // stop, Tab would rightly leave the list and the test would prove nothing. A machine fast
    // enough to make every tile this early fails here, with its own message.
    ASSERT_NE(QAccessible::queryAccessibleInterface(waiting)->text(QAccessible::Description), last)
        << "the tiles were all made before the press";
    waiting->setFocus(Qt::TabFocusReason);
    QTest::keyClick(waiting, Qt::Key_Tab);
    // Straight after the key, with the next tile not yet made, the focus must still be in the
    // list. The wait below then asks for a different stop, also in the list, so standing still for
    // ever fails as well.
    EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget())) << qPrintable(focusedName());
    EXPECT_TRUE(test::waitUntil([&] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && focused != waiting && list->isAncestorOf(focused);
    })) << qPrintable(focusedName());
    // Both heights are measured within the list at the same moment, so scrolling shifts them
    // alike. A greater one means that the focus went down to the next tile and did not start again
    // at the top of the list.
    EXPECT_GT(QApplication::focusWidget()->mapTo(list, QPoint()).y(),
              waiting->mapTo(list, QPoint()).y());
}

// A name that came in a bundle may hold tabs, line breaks and bells, which a font draws as boxes.
TEST(ProjectSelector, ShowsAndKeepsANameAsOnePrintableLine) {
    TestApp app;
    Project project = *app.state().projects().activeProject();
    project.name = u"Hill\tteam\nnorth\u0007"_s;
    // The store takes the name as it is, unlike the form further down. Showing it turns the tab
    // and the line break into spaces and drops the bell, which leaves no space behind at the end.
    app.state().projects().updateProject(project);
    app->settle();
    const QString shown = u"Hill team north"_s;
    EXPECT_EQ(app->find<ProjectIndicatorButton>().findChild<Label*>()->text(), shown);

    showProjectSelectorSheet(app.context().projects);
    EXPECT_TRUE(app->shows(shown));
    app->rightClick(project.id);
    app->click(u"Edit"_s);
    app->fill(app->find(u"Project name"_s), u"\u0007 \t"_s);
    EXPECT_FALSE(app->find(u"Save"_s).isEnabled());
    // What the form saves is cleaned for good and not just for showing: the bell goes, the space
    // at the end goes, and the single space between the words stays.
    app->fill(app->find(u"Project name"_s), u"River\u0007 team "_s);
    app->press(Qt::Key_Return);
    EXPECT_EQ(app.state().projects().activeProject()->name, u"River team"_s);
}

// Marks of direction, zero-width spaces and soft hyphens, as a name pasted from elsewhere may
// hold, draw nothing: a project or collection so named would show as a blank tile and bar.
TEST(ProjectSheets, RefuseANameThatShowsNothing) {
    TestApp app;
    const QString invisible = u" \u200F\u200B\u2066\u00AD\uFEFF "_s;
    for (const QString& member : {u"Hill"_s, u"River"_s}) {
        app.state().projects().putProject(namedProject(member));
    }
    auto created = showCreateProjectSheet(app.context().projects);
    // The type is chosen first, so that the name is the one thing left that can keep the button
    // disabled.
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    app->fill(app->find(app.l10n().projectName()), invisible);
    EXPECT_FALSE(app->find(app.l10n().createProject()).isEnabled());
    EXPECT_TRUE(app->shows(app.l10n().projectNeedsName()));
    app->goBack();
    EXPECT_EQ(test::await(std::move(created)), std::nullopt);

    showProjectSelectorSheet(app.context().projects);
    app->rightClick(u"project-1"_s);
    app->click(app.l10n().editAction());
    const QString name = app.state().projects().activeProject()->name;
    app->fill(app->find(app.l10n().projectName()), invisible);
    EXPECT_FALSE(app->find(app.l10n().renameSaveButton()).isEnabled());
    // Return saves from this field when the name is good, so it has to be refused on its own
    // account. A disabled button alone would not show that the key is refused too.
    app->press(Qt::Key_Return);
    EXPECT_EQ(app.state().projects().activeProject()->name, name);
    app->goBack();

    showCollectionSheet(app.context().projects);
    app->fill(app->find(app.l10n().collectionNameLabel()), invisible);
    // Two members are chosen, so that the sheet cannot be holding back for want of members.
    app->click(u"Hill"_s);
    app->click(u"River"_s);
    EXPECT_FALSE(app->find(app.l10n().createCollection()).isEnabled());
    const CollectionMembers members =
        collectionMembers(app.state().projects(), {u"id-Hill"_s, u"id-River"_s});
    // The same rule is checked below the sheet, in the function that builds the collection. The
    // members must be enough, or the empty result on the next line could come from them and not
    // from the name.
    ASSERT_TRUE(members.areEnough());
    EXPECT_EQ(collectionFromForm({}, invisible, members, test::recordTime()), std::nullopt);
}

TEST(CreateProject, StampsOnlyAStageListThatWasChosen) {
    TestApp app;
    // One run of the sheet: name, type, then each mode in turn on the stages sheet, back, and
    // create. The name is typed without a click because the sheet opens with the keyboard in that
    // field. Calling value() throws if the sheet closed without a project.
    const auto createAfter = [&app](const QStringList& modes) {
        auto created = showCreateProjectSheet(app.context().projects);
        app->type(u" Luke "_s);
        EXPECT_FALSE(app->find(u"Create Project"_s).isEnabled());
        app->click(localizedLabel(ProjectType::health, app.l10n()));
        app->click(u"create-stages-row"_s);
        for (const QString& mode : modes) {
            app->click(u"stages-mode-"_s + mode);
        }
        app->goBack();
        app->click(u"Create Project"_s);
        return test::await(std::move(created)).value();
    };
    // Choosing a mode and then going back to none must leave a list equal to one that was never
    // touched, without even a time of change. Otherwise the untouched choice would look like a
    // decision.
    EXPECT_EQ(createAfter({u"numbered"_s, u"none"_s}).stages, ProjectStageList{});

    const Project staged = createAfter({u"numbered"_s});
    EXPECT_EQ(staged.name, u"Luke"_s);
    EXPECT_EQ(staged.stages.effectiveCount(), 6);
    // The list bears the very time at which the project was made. Two separate readings of the
    // clock could differ, and this would then fail.
    EXPECT_EQ(staged.stages.updatedAt, staged.createdAt.toUtc());
    EXPECT_EQ(app.state().projects().activeProjectId(), staged.id);
    EXPECT_TRUE(app.state().projects().isCoordinator());
}

/// Opens the new project sheet and presses "Create Project" while the disk fails every write.
auto createOnAFailingDisk(TestApp& app) {
    auto created = showCreateProjectSheet(app.context().projects);
    app->type(u"Luke"_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    // The disk starts to fail after the form is filled, so the failure meets the creation itself.
    // It stays failing on return: the caller has to turn it off before trying again. The future
    // stays open as long as the sheet does.
    app.profile.disk().setFailing(true);
    app->click(u"Create Project"_s);
    return created;
}

// A project that could not be saved is not kept, so that trying again makes one project.
TEST(CreateProject, SaysThatAProjectWasNotSavedAndStaysForAnotherTry) {
    TestApp app;
    const ProjectStore& projects = app.state().projects();
    const QString active = projects.activeProjectId();
    const qsizetype before = projects.projects().size();
    auto created = createOnAFailingDisk(app);
    ASSERT_TRUE(app->waitFor(app.l10n().projectCreateFailed()));
    // The future must still be open, as the sheet waits for another try. The count and the active
    // id are compared with those from before, so a project added and made active ahead of the
    // failed write has to be taken out again.
    EXPECT_FALSE(created.isReady());
    EXPECT_EQ(projects.projects().size(), before);
    EXPECT_EQ(projects.activeProjectId(), active);

    app.profile.disk().setFailing(false);
    app->click(u"Create Project"_s);
    const Project project = test::await(std::move(created)).value();
    // Exactly one more than at the start: had the failed try left its project behind, this would
    // be two more.
    EXPECT_EQ(projects.projects().size(), before + 1);
    EXPECT_EQ(projects.activeProjectId(), project.id);
}

TEST(CreateProject, LeavesTheCollectionInViewWhenAProjectWasNotSaved) {
    TestApp app;
    for (const QString& name : {u"A"_s, u"B"_s}) {
        app.state().projects().putProject(namedProject(name));
    }
    app.state().collections().createCollection(
        {.id = u"c"_s, .name = u"All"_s, .projectIds = {u"id-A"_s, u"id-B"_s}});
    app.navigator().enterCollectionView(u"c"_s);
    // Creating a project leaves the collection view, so both the view and the tab are checked
    // after the failure. Neither may change until the write has succeeded, which the second half
    // of the test shows.
    const int tab = app.state().settings().currentTabIndex();
    auto created = createOnAFailingDisk(app);
    ASSERT_TRUE(app->waitFor(app.l10n().projectCreateFailed()));
    EXPECT_TRUE(app.state().collections().isViewingCollection());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tab);

    app.profile.disk().setFailing(false);
    app->click(u"Create Project"_s);
    EXPECT_TRUE(test::await(std::move(created)).has_value());
    EXPECT_FALSE(app.state().collections().isViewingCollection());
}

// By the keyboard alone: the button that was pressed keeps the focus for the next try.
TEST(CreateProject, KeepsTheKeyboardOnTheButtonWhenAProjectWasNotSaved) {
    TestApp app;
    auto created = showCreateProjectSheet(app.context().projects);
    app->type(u"Luke"_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    auto& create = app->find(app.l10n().createProject());
    create.setFocus(Qt::TabFocusReason);
    app.profile.disk().setFailing(true);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(app.l10n().projectCreateFailed()));
    // The address is compared and not the name, so the same button must live through the failure.
    // A sheet that built its buttons anew would lose the focus, and the second Space would go
    // elsewhere.
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &create; }));

    app.profile.disk().setFailing(false);
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::await(std::move(created)).has_value());
}

TEST(CreateProject, EnterInTheNameMovesOnWithoutCreating) {
    TestApp app;
    const qsizetype before = app.state().projects().projects().size();
    auto created = showCreateProjectSheet(app.context().projects);
    app->type(u"Luke"_s);
    app->press(Qt::Key_Return);
    // The stop after the name is the row for the stages. The open future and the unchanged count
    // show that Return neither closed the sheet nor made a project.
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"create-stages-row"_s));
    EXPECT_FALSE(created.isReady());
    EXPECT_EQ(app.state().projects().projects().size(), before);
}

// As in any group of choices, Enter at once must not change the mode.
TEST(ProjectStages, OpenOnTheChosenModeAndMoveThroughTheModesByArrow) {
    test::TestWindow window;
    showProjectStagesSheet(window.ui(),
                           {.stages = {.mode = StageListMode::community},
                            .save = [](const ProjectStageList&) { return StageListUpdate{}; }});
    ASSERT_TRUE(window.waitFor(u"Community-driven"_s));
    window.settle();
    EXPECT_EQ(QApplication::focusWidget(), &window.find(u"stages-mode-community"_s));
    // The second Down finds custom already last and stays there, so the arrows do not go round.
    // Home goes to none, the first, and Down from there to numbered.
    const std::pair<Qt::Key, QString> steps[] = {{Qt::Key_Down, u"stages-mode-custom"_s},
                                                 {Qt::Key_Down, u"stages-mode-custom"_s},
                                                 {Qt::Key_Home, u"stages-mode-none"_s},
                                                 {Qt::Key_Down, u"stages-mode-numbered"_s}};
    for (const auto& [key, mode] : steps) {
        window.press(key);
        EXPECT_EQ(QApplication::focusWidget(), &window.find(mode)) << mode.toStdString();
    }
    // Space chooses the mode that has the focus, and the control for the count of a numbered list
    // shows.
    window.press(Qt::Key_Space);
    EXPECT_TRUE(window.find(u"stage-count"_s).isVisible());
}

TEST(ProjectStages, StartAModeWithTheRightCount) {
    using enum StageListMode;
    const ProjectStageList offAtTwo{.count = 2, .updatedAt = test::recordTime()};
    // Each row is a list, the mode to start, the fewest stages allowed, and the count expected. A
    // fresh list starts at 6, and a list turned off at 2 comes back at 2, unless the minimum is
    // higher: 4 gives 4. The upper limit beats the minimum: custom stops at 9 when 12 is asked,
    // and community at 6 when 7 is. Turning the stages off ignores the minimum and keeps the 3 for
    // later.
    const std::tuple<ProjectStageList, StageListMode, int, int> cases[] = {
        {{}, numbered, 1, 6},
        {{}, custom, 8, 8},
        {{}, custom, 12, 9},
        {offAtTwo, numbered, 1, 2},
        {offAtTwo, numbered, 4, 4},
        {offAtTwo, community, 7, 6},
        {{.mode = numbered, .count = 3}, none, 5, 3}};
    for (const auto& [stages, mode, minimum, count] : cases) {
        EXPECT_EQ(withStageMode(stages, mode, minimum).count, count);
    }
}

TEST(ProjectStages, KeepCustomNamesThroughOtherModesAndOnClosing) {
    test::TestWindow window;
    ProjectStageList saved{.mode = StageListMode::custom, .count = 2};
    showProjectStagesSheet(window.ui(),
                           {.stages = saved, .save = [&](const ProjectStageList& list) {
                                saved = list;
                                return StageListUpdate{};
                            }});
    window.fill(window.find(u"stage-name-0"_s), u" Draft "_s);
    // The name is still in its field, not confirmed by Return, when the mode changes. Leaving the
    // custom mode must therefore take the text along, without the spaces around it.
    window.click(u"Numbered"_s);
    // The count goes from 2 to 3 in the numbered mode and carries over, which is why a third
    // field, index 2, exists once the mode is custom again.
    window.click(u"More"_s);
    window.click(u"Custom"_s);
    window.fill(window.find(u"stage-name-2"_s), u"Check"_s);
    window.goBack();
    // The names keep their places: the second stage has none and stays as an empty entry, so that
    // "Check" still belongs to the third. Closing the sheet is what saves that last name.
    EXPECT_EQ(saved.names, (QStringList{u"Draft"_s, {}, u"Check"_s}));
}

TEST(ProjectStages, UndoARefusedNameAndChangeNothingForOthers) {
    test::TestWindow window;
    int saves = 0;
    ProjectStagesOptions options{
        .stages = {.mode = StageListMode::custom, .count = 1, .names = {u"Draft"_s}},
        .save = [&saves](const ProjectStageList&) {
            ++saves;
            // The caller refuses each change, as for someone without the right to make it. The
            // sheet has to put the old name back into the field, and does so without a message of
            // its own.
            return StageListUpdate{.denied = true};
        }};
    showProjectStagesSheet(window.ui(), options);
    window.fill(window.find(u"stage-name-0"_s), u"Other"_s);
    window.press(Qt::Key_Return);
    EXPECT_TRUE(window.shows(u"Draft"_s));
    EXPECT_TRUE(window.snackBarText().isEmpty());
    window.goBack();

    options.editable = false;
    showProjectStagesSheet(window.ui(), options);
    window.click(u"Numbered"_s);
    EXPECT_FALSE(window.find(u"More"_s).isEnabled());
    // The one save is the refused name. Closing the sheet afterwards did not send it again, and
    // choosing a mode in the sheet that cannot be edited did not save either.
    EXPECT_EQ(saves, 1);
}

TEST(StarterCopySheet, GivesTheChoiceOrNone) {
    test::TestWindow window;
    // The name came with a starter from elsewhere: it shows the right way round, on one line.
    auto answer = showStarterExistingCopySheet(window.ui(), u"\u202Eekul\u202C\nstories"_s);
    window.settle();
    EXPECT_TRUE(window.visibleTexts().contains(u"ekul stories"_s))
        << window.visibleTexts().join(u'|').toStdString();
    window.click(u"Update this copy"_s);
    EXPECT_EQ(test::await(std::move(answer)), StarterExistingCopyChoice::update);

    auto dismissed = showStarterExistingCopySheet(window.ui(), u"Luke"_s);
    window.goBack();
    // Going back is an answer of its own: the future completes with no choice and does not stay
    // open.
    EXPECT_EQ(test::await(std::move(dismissed)), std::nullopt);
}

QStringList readerFaults(TestApp& app) {
    app->settle();
    // What is read is the topmost layer, such as an open sheet or dialog, or the window itself
    // when there is none. Controls covered by the layer are thus not counted as faults.
    QWidget* layer = static_cast<KitWindow&>(app.window()).layers().top();
    QWidget& top = layer ? *layer : static_cast<QWidget&>(app.window());
    const test::AccessibleReading found = test::readAccessibly(top);
    // The reading comes first, because the walk by Tab is held against the controls that it found
    // reachable. An empty list means that neither pass found a fault.
    return found.faults + test::tabbingFaults(app.driver(), top, found.reachable);
}

// The parameter is the language of the app, and with it the direction of the layout: English runs
// left to right and Arabic right to left.
class ProjectSheetsInEachDirection : public testing::TestWithParam<QString> {};

TEST_P(ProjectSheetsInEachDirection, NameAndReachEveryControlOfTheSelectorAndItsSheets) {
    TestApp app({.language = GetParam()});
    app->resize(360, 740);
    app.state().projects().putProject(namedProject(u"Hills"_s));
    app.state().projects().putProject(namedProject(u"Shared"_s, ProjectType::resource));
    // The records give the selector one of each kind to show: a second live project, a resource, a
    // project in the bin and a collection. Without the one in the bin, the screen of the permanent
    // delete could not be opened.
    putInTheBin(app, namedProject(u"Gone"_s, ProjectType::health));
    Project active = *app.state().projects().activeProject();
    active.projectType = ProjectType::ancient;
    app.state().projects().updateProject(active);
    app.state().collections().createCollection(
        {.id = u"c"_s, .name = u"All"_s, .projectIds = {active.id, u"id-Hills"_s}});
    const AppLocalizations& l10n = app.l10n();
    const std::pair<std::string_view, std::function<void()>> screens[] = {
        {"the selector", [&] { showProjectSelectorSheet(app.context().projects); }},
        {"a project's actions",
         [&] {
             showProjectSelectorSheet(app.context().projects);
             app->rightClick(u"id-Hills"_s);
         }},
        {"a collection's actions",
         [&] {
             showProjectSelectorSheet(app.context().projects);
             app->rightClick(u"collection-c"_s);
         }},
        {"the permanent delete",
         [&] {
             showProjectSelectorSheet(app.context().projects);
             app->click(l10n.deletePermanentlyTooltip());
         }},
        {"the stages",
         [&] {
             showProjectSelectorSheet(app.context().projects);
             app->rightClick(u"id-Hills"_s);
             app->click(l10n.stagesTitle());
             app->click(u"stages-mode-custom"_s);
         }},
        {"the collection", [&] { launch(showCollectionSheet(app.context().projects, {})); }},
        {"a new project", [&] { launch(showCreateProjectSheet(app.context().projects)); }},
    };
    for (const auto& [name, open] : screens) {
        open();
        // This is an expectation and not an assertion, so a fault on one screen is reported by the
        // screen's name and the others are still read. Going home afterwards matters, as each
        // entry opens its sheets from the start.
        EXPECT_EQ(readerFaults(app), QStringList()) << name;
        app.context().ui.pages.returnHome();
        app->settle();
    }
}

// The language becomes the end of the test's name. GoogleTest takes letters, digits and
// underscores there, so a code with a hyphen would need changing before it could be used.
INSTANTIATE_TEST_SUITE_P(, ProjectSheetsInEachDirection, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

// The sheet gives every tile its name again at each change of the projects: a reader hears what
// changed, not the buttons of every project in the bin once more.
TEST(ProjectSelector, TellsAReaderOnlyTheDescriptionsThatChange) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    TestApp app;
    putInTheBin(app, namedProject(u"Hill"_s));
    showProjectSelectorSheet(app.context().projects);
    app->settle();
    // Listening starts once the sheet has settled, so the descriptions given while it opened,
    // Hill's among them, are not counted.
    const test::ToldChanges told;

    app.state().projects().putProject(namedProject(u"Dale"_s));
    // Dale's tile proves that the sheet did renew its tiles. Without this wait the list of changes
    // could be empty just because nothing had happened yet, and the check below would pass for the
    // wrong reason.
    ASSERT_TRUE(app->waitFor(u"Dale"_s));
    app->settle();
    EXPECT_FALSE(told.descriptions().contains(u"Hill"_s))
        << qPrintable(told.descriptions().join(u", "_s));
}

} // namespace
} // namespace orvel
