#include "providers/projects/project_store.h"
#include "screens/projects/project_selector_sheet.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "views/kit/controls/label.h"
#include "views/projects/project_indicator_button.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// A name from another install may hold marks of direction and zero-width joiners alone, which
// draw nothing: the bar, the tiles and the buttons of the bin say that the project has no name.
TEST(ProjectNames, AProjectWhoseNameShowsNothingIsCalledUnnamed) {
    test::TestApp app;
    Project project = *app.state().projects().activeProject();
    project.name = u"\u200F\u200D\u200B\u2066"_s;
    app.state().projects().updateProject(project);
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
}

// A project that a bundle made keeps the name that it brought, which may hold a reversing mark: the
// bar and the tiles show it the right way round, as every other view of it does. A name typed
// right to left keeps its marks of direction, so that it reads as it was typed.
TEST(ProjectNames, AProjectNameShowsTheRightWayRoundWhereverItShows) {
    test::TestApp app;
    Project project = *app.state().projects().activeProject();
    project.name = u"\u202Erevir\u202C\nstories"_s;
    app.state().projects().updateProject(project);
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

} // namespace
} // namespace orvel
