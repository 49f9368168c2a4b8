/*
 * Makes projects through the selector as a user does, then holds that their stages and their media
 * are kept from harm. One test lowers the stage count under a take that has gone further; the
 * other sends a project to the bin, restores it and at last deletes it for good. Both restart the
 * app, so that what they check has been read back from the profile.
 */
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "views/projects/project_indicator_button.h"

#include <QFile>
#include <gtest/gtest.h>

namespace orvel {
namespace {

void openSelector(const test::TestApp& app) {
    app->click(app->find<ProjectIndicatorButton>());
}

/// Gives its id.
QString createProject(const test::TestApp& app, const QString& name) {
    openSelector(app);
    app->click(u"New Project"_s);
    app->type(name);
    app->click(localizedLabel(ProjectType::ancient, app.l10n()));
    app->click(u"Create Project"_s);
    // A new project becomes the active one, which is how its id is found.
    return app.state().projects().activeProjectId();
}

TEST(Projects, RefuseFewerStagesThanATakeHasReached) {
    test::TestApp app;
    const QString id = createProject(app, u"Hill team"_s);
    TranslationRecording take = test::makeTake(u"rec_1"_s, u"passage-1"_s, id);
    take.stage = 4;
    app.addTake(take);

    openSelector(app);
    app->rightClick(id);
    app->click(u"Stages"_s);
    app->click(u"Numbered"_s);
    // The count stops at the stage of the take. From 6, for example, the presses give 5, then 4,
    // and the third is refused with the message.
    for (int step = 0; step < 3; ++step) {
        app->click(u"Fewer"_s);
    }
    EXPECT_EQ(app.snackBarText(), u"A take is at stage 4"_s);
    EXPECT_EQ(app->find(u"stage-count"_s).property("text").toString(), u"4"_s);
    app.save();
    app.restart();
    EXPECT_EQ(app.state().projects().projectById(id)->stages.effectiveCount(), 4);
}

TEST(Projects, GoToTheBinComeBackAndTakeOnlyTheirOwnMediaWhenDeleted) {
    test::TestApp app;
    const QString keptAudio = app.addTake(test::makeTake()).filePath;
    const QString id = createProject(app, u"Hill team"_s);
    const QString doomedAudio =
        app.addTake(test::makeTake(u"rec_2"_s, u"passage-1"_s, id)).filePath;

    openSelector(app);
    app->rightClick(id);
    app->click(u"Remove"_s);
    EXPECT_TRUE(app->shows(u"deleted"_s));
    // A project in the bin cannot stay active, so the choice falls back to the first project.
    EXPECT_EQ(app.state().projects().activeProjectId(), u"project-1"_s);
    app->click(u"Restore"_s);
    EXPECT_FALSE(app->shows(u"deleted"_s));

    app->rightClick(id);
    app->click(u"Remove"_s);
    app->click(u"Delete permanently"_s);
    EXPECT_TRUE(app->shows(app.l10n().deleteProjectBody(1)));
    // Cancelling must leave the audio in place, even after a save.
    app->click(u"Cancel"_s);
    app.save();
    EXPECT_TRUE(QFile::exists(doomedAudio));

    // The first click opens the question and the second answers it: both buttons carry the same
    // words.
    app->click(u"Delete permanently"_s);
    app->click(u"Delete permanently"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(doomedAudio); }));
    app.restart();
    EXPECT_EQ(app.state().projects().findProject(id), nullptr);
    // The take and the audio that belong to the other project outlive the deletion and the
    // restart.
    EXPECT_TRUE(app.state().takes().recordingById(u"rec_1"_s));
    EXPECT_TRUE(QFile::exists(keptAudio));
}

} // namespace
} // namespace orvel
