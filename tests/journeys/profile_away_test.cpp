// The window while the profile's folder is away, as a drive that drops out: the work fails with
// the message it always had, nothing stays busy, and nothing is made in the profile's place.

#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "services/content/install/content_bundle_service.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/images/photos.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class ProfileAway : public testing::Test {
protected:
    // Renaming does not make parent folders, so the folder outside the profile is made first. The
    // whole profile then moves in one step, and its old path no longer exists.
    void takeAway() {
        ASSERT_TRUE(QDir().mkpath(app.profile.outsidePath({})) && QDir().rename(home, away));
    }

    /// Gives the profile back, and holds that nothing was made in its place meanwhile.
    void giveBack() {
        // The app must still be running, and the old path must still be free. A folder made there
        // by a failed write would show here, before the real profile is moved back.
        EXPECT_FALSE(app.hasEnded());
        EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";
        ASSERT_TRUE(QDir().rename(away, home));
    }

    // Polls, because the failures arrive some time after the click. The whole text must match, so
    // a test that expects the same message twice has to clear the snack bar in between.
    bool says(const QString& text) {
        return test::waitUntil([&] { return app.snackBarText() == text; });
    }

    // Clears the old message first, so that a second failure with the same text is not taken from
    // the first. The file picker's answer is queued before the click that opens it, and the menu
    // belongs to the last floating button found.
    void upload(const QString& row, const QString& path) {
        app.context().ui.snackBars.clear();
        app.fileDialogs.filesToPick.append({path});
        app->click(*app->all<FloatingActionButton>().back());
        app->click(row);
    }

    // Declared first because the members below are initialised from it. The home path is taken at
    // that time, while the profile is still in place.
    test::TestApp app;
    const AppLocalizations& l10n = app.l10n();
    const QString home = app.profile.folders().profileDirectory();
    const QString away = app.profile.outsidePath(u"away"_s);
};

TEST_F(ProfileAway, TranslateFailsItsImportsAndItsRecording) {
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    app.addTake(test::makeTake());
    // The take is added and the window settled while the folder is there, so that the failures
    // below come from the work begun after it has gone.
    app->settle();
    takeAway();

    upload(u"Upload audio"_s,
           test::writeAudioFile(app.profile.outsidePath(u"one.wav"_s), test::tone(440, 1s)));
    EXPECT_TRUE(says(l10n.importFailed()));
    upload(u"Upload image"_s,
           test::makeFile(app.profile.outsidePath(u"well.jpg"_s), test::rotatedPhoto({400, 300})));
    // A picture has one more step than a sound file: it is confirmed with Done, and only then does
    // the import fail.
    app->clickWhenReady(u"Done"_s);
    EXPECT_TRUE(says(l10n.importFailed()));
    app.context().ui.snackBars.clear();
    app->click(u"New recording"_s);
    EXPECT_TRUE(says(l10n.recordingStartFailed()));
    // Just the take added before the folder went: neither the failed upload nor the failed
    // recording left a record.
    EXPECT_EQ(app.state().takes().allRecordings().size(), 1);
    giveBack();
}

TEST_F(ProfileAway, RefineFailsAVoiceNoteAndAPicture) {
    test::openInRefine(app);
    takeAway();

    app->click(l10n.recordVoiceNote());
    EXPECT_TRUE(
        test::waitUntil([&] { return app.snackBarText().startsWith(u"Recording failed"_s); }));
    // The button to record is offered again, so the failed start did not leave the page in its
    // recording state.
    EXPECT_TRUE(app->waitFor(l10n.recordVoiceNote()));
    // The recording's message goes before the picture is tried, so that the next one seen is the
    // import's.
    app.context().ui.snackBars.clear();
    app.fileDialogs.filesToPick = {{test::makePictureFile(app, u"a.png"_s)}};
    app->click(l10n.moreActions());
    app->click(l10n.uploadImage());
    app->clickWhenReady(l10n.doneButton());
    EXPECT_TRUE(says(l10n.importFailed()));
    // Removing is offered for a picture that is there, so its absence shows that the failed import
    // attached nothing.
    EXPECT_FALSE(app->shows(l10n.removeImage()));
    giveBack();
}

TEST_F(ProfileAway, TheInformationAndTheResourcesStillOpen) {
    // A copy is changed and handed back to the store, which is what makes the change count.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    takeAway();
    app->click(l10n.infoTooltip());
    // The section's heading is shown in capitals, so the text is raised before it is looked for.
    EXPECT_TRUE(app->waitFor(l10n.audioSettingsSection().toUpper()));
    app->goBack();

    app.state().settings().setTabIndex(tabIndex::understand);
    auto& frame = app->find<UnderstandScreen>().view().frame();
    // Loading has to end even though it fails; a tab that stayed busy would time out here.
    EXPECT_TRUE(test::waitUntil([&] { return !frame.isLoading(); }));
    // The readers cannot be loaded meanwhile, which the tab says until it is asked to try again.
    const QString failed = QString::fromLatin1(UnderstandFrame::loadFailedMessage);
    ASSERT_TRUE(app->waitFor(failed));
    app->click(l10n.getContent());
    ASSERT_TRUE(test::waitUntil([&] { return !app->shows(failed); }));
    // Going to Get Content and back neither clears the failure nor hides it.
    app->goBack();
    EXPECT_TRUE(app->waitFor(failed));
    // Trying again while the folder is still away must end in the same failure, and again with
    // nothing left loading.
    app->click(l10n.retryButton());
    EXPECT_TRUE(test::waitUntil([&] { return !frame.isLoading(); }));
    EXPECT_TRUE(app->waitFor(failed));
    giveBack();

    // With the folder back, the same button leads to the page for no resources. Nothing was
    // installed in this test, so an empty result now replaces the failure.
    app->click(l10n.retryButton());
    ASSERT_TRUE(app->waitFor(l10n.noResourcesTitle()));
    app->click(l10n.noResourcesDownload());
    ASSERT_TRUE(test::waitUntil([&] { return !app->shows(l10n.noResourcesTitle()); }));
    app->goBack();
    EXPECT_TRUE(app->waitFor(l10n.noResourcesTitle()));
}

TEST_F(ProfileAway, TheStudyTabShowsItsContentOnceTheProfileIsBackAndRetried) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, u"41001001-41001008"_s));
    // Installed before the folder goes, so the content travels with the profile and can be read
    // only once it is back.
    ASSERT_TRUE(test::await(app.context().keyTerms.makeBundles()->importContentBundle(
        test::fixtureBundle(u"ofxbible-eng-41"_s))));
    takeAway();

    app.state().settings().setTabIndex(tabIndex::understand);
    auto& frame = app->find<UnderstandScreen>().view().frame();
    // The failure is seen first; otherwise the retry below could pass on a load that had never
    // failed.
    ASSERT_TRUE(app->waitFor(QString::fromLatin1(UnderstandFrame::loadFailedMessage)));
    giveBack();
    app->click(l10n.retryButton());
    // One passage, from the single bundle installed above. The frame is the one that failed
    // earlier, so it recovers without the tab being built anew.
    EXPECT_TRUE(test::waitUntil([&] { return frame.content().biblePassages.size() == 1; }));
    EXPECT_FALSE(frame.loadError());
}

} // namespace
} // namespace orvel
