#include "app/main_window.h"
#include "l10n/display_text.h"
#include "providers/projects/project_store.h"
#include "screens/projects/collection_sheet.h"
#include "screens/projects/project_selector_sheet.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/toggles.h"
#include "views/projects/project_indicator_button.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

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
}

} // namespace
} // namespace orvel
