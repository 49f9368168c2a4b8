#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/display_text.h"
#include "providers/projects/project_store.h"
#include "screens/projects/collection_sheet.h"
#include "screens/projects/project_selector_sheet.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/ui/text_line.h"
#include "utils/text.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/toggles.h"
#include "views/projects/project_indicator_button.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::namedProject;

/// The active project, under a name that another install or a bundle may have given it.
Project renameActive(test::TestApp& app, const QString& name) {
    Project project = *app.state().projects().activeProject();
    project.name = name;
    app.state().projects().updateProject(project);
    return project;
}

// A name from another install may hold marks of direction and zero-width joiners alone, which
// draw nothing: the bar, the tiles and the buttons of the bin say that the project has no name.
TEST(ProjectNames, AProjectWhoseNameShowsNothingIsCalledUnnamed) {
    test::TestApp app;
    const Project project = renameActive(app, u"\u200F\u200D\u200B\u2066"_s);
    const Project binned{.id = u"binned"_s,
                         .name = u"\u200E\u200C"_s,
                         .projectType = ProjectType::health,
                         .createdAt = test::recordTime()};
    app.state().projects().putProject(binned);
    app.state().projects().softDeleteProject(binned.id);
    app->settle();
    const QString unnamed = app.l10n().unnamedProject();
    const auto& indicator = app->find<ProjectIndicatorButton>();
    EXPECT_EQ(indicator.findChild<Label*>()->text(), unnamed);
    EXPECT_EQ(indicator.toolTip(), unnamed);

    showProjectSelectorSheet(app.context().projects);
    EXPECT_EQ(app->find(project.id).findChild<Label*>()->text(), unnamed);
    const QString heard = QAccessible::queryAccessibleInterface(&app->find(u"Restore"_s))
                              ->text(QAccessible::Description);
    EXPECT_EQ(heard, unnamed);

    // Its menu, and the rows that choose the members of a collection.
    const auto shownUnnamed = [&] {
        return std::ranges::count_if(app.window().findChildren<Label*>(), [&](const Label* label) {
            return label->isVisible() && label->text() == unnamed;
        });
    };
    const auto onTheSheet = shownUnnamed();
    app->rightClick(project.id);
    EXPECT_EQ(shownUnnamed(), onTheSheet + 1);
    app->goBack();
    app->goBack();
    app.state().projects().putProject({.id = u"second"_s,
                                       .name = u"\u2067\u2069"_s,
                                       .projectType = ProjectType::health,
                                       .createdAt = test::recordTime()});
    showCollectionSheet(app.context().projects);
    app->settle();
    QStringList members;
    for (const CheckRow* row : app.window().findChildren<CheckRow*>()) {
        members.append(row->title().text());
    }
    EXPECT_EQ(members, QStringList({unnamed, unnamed}));
}

// A project that a bundle made keeps the name that it brought, which may hold a reversing mark: the
// bar and the tiles show it the right way round, as every other view of it does. A name typed
// right to left keeps its marks of direction, so that it reads as it was typed.
TEST(ProjectNames, AProjectNameShowsTheRightWayRoundWhereverItShows) {
    test::TestApp app;
    const Project project = renameActive(app, u"\u202Erevir\u202C\nstories"_s);
    const Project typed{.id = u"typed"_s,
                        .name = u"\u200F\u0627\u0644\u0646\u0647\u0631 2"_s,
                        .projectType = project.projectType,
                        .createdAt = test::recordTime()};
    app.state().projects().putProject(typed);
    app->settle();
    const auto& indicator = app->find<ProjectIndicatorButton>();
    EXPECT_EQ(indicator.findChild<Label*>()->text(), u"revir stories"_s);
    EXPECT_EQ(indicator.toolTip(), u"revir stories"_s);

    showProjectSelectorSheet(app.context().projects);
    EXPECT_EQ(app->find(project.id).findChild<Label*>()->text(), u"revir stories"_s);
    EXPECT_EQ(app->find(typed.id).findChild<Label*>()->text(), typed.name);
}

// A project that a bundle made keeps the name that it brought, whole, as the sender may send it
// again; the bar and the tiles show it cut to a few words, as every other name from elsewhere.
TEST(ProjectNames, AHugeReceivedNameIsKeptWholeAndShownCut) {
    test::TestApp app;
    const QString huge = u"Mark "_s.repeated(100'000);
    const Project project = renameActive(app, huge);
    app->settle();
    const auto expectCut = [](const QString& shown) {
        EXPECT_LE(shown.size(), longestShownName + 1);
        EXPECT_TRUE(shown.startsWith(u"Mark Mark"_s)) << shown.left(20).toStdString();
        EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.right(20).toStdString();
    };
    const auto& indicator = app->find<ProjectIndicatorButton>();
    expectCut(indicator.findChild<Label*>()->text());
    expectCut(indicator.toolTip());

    showProjectSelectorSheet(app.context().projects);
    expectCut(app->find(project.id).findChild<Label*>()->text());
    EXPECT_EQ(app.state().projects().findProject(project.id)->name, huge);
    app->goBack();

    // A member of a collection is named in two lines at the most, however narrow the sheet.
    app->resize(360, 560);
    showCollectionSheet(app.context().projects);
    app->settle();
    const auto members = app.window().findChildren<CheckRow*>();
    const auto member = std::ranges::find_if(
        members, [](const CheckRow* row) { return row->title().text().startsWith(u"Mark"_s); });
    ASSERT_NE(member, members.end());
    EXPECT_LE((*member)->title().height(), 2 * (*member)->title().textStyle().lineHeight());
    EXPECT_TRUE((*member)->title().isElided());
}

TEST(ProjectIndicator, ShortensALongListOfMembers) {
    QList<Project> members{namedProject(u"A"_s), namedProject({}), namedProject(u"B"_s),
                           namedProject(u"A"_s), namedProject(u"C"_s)};
    EXPECT_EQ(printableName(collectionMemberSummary(members)), u"A, B, C"_s);
    members.append(namedProject(u"D"_s));
    EXPECT_EQ(printableName(collectionMemberSummary(members)), u"A, B +2"_s);
}

// An override in one name would read the names after it backwards.
TEST(ProjectIndicator, KeepsOneMemberNameFromTurningTheOthersRound) {
    const QList<Project> members{namedProject(u"\u202Eevil\u2069"_s), namedProject(u"\u2067B"_s)};
    EXPECT_EQ(printableName(collectionMemberSummary(members)), u"evil, B"_s);
}

// Names of the other direction that end in a figure would otherwise run together with the count,
// and show it first: "+2" at the start of a line read from the left.
TEST(ProjectIndicator, KeepsTheMembersInTheirOrderAndTheCountLastInEitherDirection) {
    const std::pair<Qt::LayoutDirection, QList<Project>> cases[] = {
        {Qt::LeftToRight,
         {namedProject(u"فريق 1"_s), namedProject(u"فريق 2"_s), namedProject(u"Team 3"_s),
          namedProject(u"Team 4"_s)}},
        {Qt::RightToLeft,
         {namedProject(u"Team 1"_s), namedProject(u"Team 2"_s), namedProject(u"فريق 3"_s),
          namedProject(u"فريق 4"_s)}},
    };
    for (const auto& [direction, members] : cases) {
        const QString summary = collectionMemberSummary(members);
        const QString first = members[0].name;
        const QString second = members[1].name;
        ASSERT_EQ(printableName(summary), first + u", "_s + second + u" +2"_s);
        // Where each part ends, counted in the direction of reading.
        const auto reached = [&](const QString& part) {
            const qreal x =
                test::cursorXOnLine(summary, summary.indexOf(part) + part.size(), direction);
            return direction == Qt::LeftToRight ? x : -x;
        };
        const auto start = [&](const QString& part) {
            const qreal x = test::cursorXOnLine(summary, summary.indexOf(part), direction);
            return direction == Qt::LeftToRight ? x : -x;
        };
        EXPECT_LT(start(first), start(second)) << summary.toStdString();
        EXPECT_LT(start(second), start(u"+2"_s)) << summary.toStdString();
        EXPECT_LE(reached(first), start(second)) << summary.toStdString();
    }
}

// A Bible project's Understand tab has five actions, the most that leave room for a short name.
TEST(ProjectIndicator, ShowsAShortNameWholeBesideFiveActionsInTheNarrowestWindow) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        test::TestApp app({.language = language});
        Project project = *app.state().projects().activeProject();
        project.name = u"Luke Hausa"_s;
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        app->resize(360, 560);
        app.navigator().showTab(tabIndex::understand);
        app->settle();
        const auto* name = app->find<ProjectIndicatorButton>().findChild<Label*>();
        ASSERT_TRUE(name && name->text() == project.name);
        EXPECT_FALSE(name->isElided()) << language.toStdString() << " at " << name->width();
    }
}

// A name too long for any bar takes the room that the actions leave, not a few letters of it.
TEST(ProjectIndicator, GivesALongNameTheRoomOfTheBar) {
    test::TestApp app;
    renameActive(app, u"River "_s + QString(u"abcdefghij"_s).repeated(500));
    app->resize(1100, 700);
    app->settle();
    const auto& button = app->find<ProjectIndicatorButton>();
    const auto* name = button.findChild<Label*>();
    // The name is cut to a few words, as every name from elsewhere is; what is left still takes
    // the room of the bar.
    ASSERT_TRUE(name && (name->isElided() || name->text().endsWith(u'\u2026')));
    EXPECT_GT(name->width(), 500) << "in a bar " << button.parentWidget()->width() << " wide";
}

} // namespace
} // namespace orvel
