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

} // namespace
} // namespace orvel
