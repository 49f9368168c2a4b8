#include "providers/projects/project_store.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"

namespace orvel {
namespace {

TEST(AppServices, AnotherActiveProjectStopsWhatPlays) {
    test::TestApp app;
    PlaybackCoordinator& coordinator = app.context().translate.playback.coordinator();
    ProjectStore& projects = app.state().projects();

    coordinator.activate(u"card"_s);
    projects.setActiveProject(projects.activeProjectId());
    EXPECT_TRUE(coordinator.isOwner(u"card"_s)) << "the same project again";

    projects.createProject(test::makeProject(u"project-2"_s));
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);

    coordinator.activate(u"card"_s);
    projects.setActiveProject(u"project-1"_s);
    EXPECT_EQ(coordinator.activeOwnerId(), std::nullopt);
}

} // namespace
} // namespace orvel
