#include "providers/projects/project_store.h"
#include "services/content/migration/resource_storage_location.h"
#include "services/playback/playback_coordinator.h"
#include "services/playback/playback_services.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/waiting.h"

#include <QDir>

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

TEST(AppServices, ChoosesAndShowsTheContentFolderThroughTheDesktop) {
    test::TestApp app;
    const QString chosen = app.profile.outsidePath(u"card"_s);
    ASSERT_TRUE(QDir().mkpath(chosen));
    app.fileDialogs.folders = {chosen};
    const auto storage = app.context().makeStorageLocation();

    EXPECT_EQ(test::await(storage->pickCustomDesktopPath(u"Change location"_s, {})), chosen);
    storage->revealActiveRoot(test::await(storage->loadSnapshot()));
    EXPECT_EQ(app.desktop.revealed, QStringList{chosen + u"/orvel_resources"_s});
}

} // namespace
} // namespace orvel
