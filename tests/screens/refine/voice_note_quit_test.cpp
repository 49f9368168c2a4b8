/*
 * Drives the whole application through a quit or a log-out while a voice note is still unsent,
 * then restarts it and checks which comments the records hold. Every test opens a note with
 * recordNote, asks for the end, and waits for hasEnded before it restarts. The close requests only
 * begin the end, so the tests poll for it. After a restart, comments are compared only once
 * allRecordsRead has completed, as an earlier look could find none.
 */
#include "app/main_window.h"
#include "models/formats/time_format.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/audio/sound.h"
#include "support/refine/refine_stage.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// The voice note's files on disk.
QStringList noteFiles(const TestApp& app) {
    // A folder that does not exist lists as empty too, so an empty result covers both a folder
    // never made and one cleared again.
    return QDir(app.profile.supportPath(u"refine_comments"_s)).entryList(QDir::Files);
}

/// Starts a voice note on the take, and lets the microphone hear `sound` of it.
void recordNote(TestApp& app, std::chrono::milliseconds sound) {
    openInRefine(app);
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().sendVoiceNote()));
    // With 0ms nothing is spoken and there is no position to wait for, so the note stays open but
    // silent. With 1s the wait ends when the screen shows the position for 1000 ms, which proves
    // the sound arrived before the caller goes on.
    if (sound > 0ms) {
        app.audio.microphone()->speak(tone(440, sound));
        ASSERT_TRUE(app->waitFor(formatAudioPositionMs(sound.count())));
    }
}

/// The take's one comment, as the next start reads it.
void expectNoteOfOneSecondAfterARestart(TestApp& app) {
    app.restart();
    // The tabs come before the comments are read.
    await(app.state().allRecordsRead());
    const QList<RefineComment> comments = commentsOn(app);
    ASSERT_EQ(comments.size(), 1);
    // The size and the path are asserted first because the lines below index the list and
    // dereference the path.
    ASSERT_TRUE(comments[0].audioPath);
    // Anything from 950 to 1050 ms passes, so a note cut short or with its sound doubled fails.
    EXPECT_NEAR(comments[0].audioDurationMs, 1000, 50);
    EXPECT_TRUE(QFileInfo(*comments[0].audioPath).isFile());
}

TEST(VoiceNoteQuit, AnUnsentNoteIsSentBeforeTheApplicationEnds) {
    enum class Before { nothing, pause, send, preview };
    struct Case {
        const char* name;
        Before before;
        bool isShutdown;
    };
    const Case cases[] = {
        {"recording", Before::nothing, false},
        {"paused", Before::pause, false},
        {"at a log-out", Before::nothing, true},
        {"while its own send is under way", Before::send, false},
        {"waiting in its preview", Before::preview, false},
        {"waiting in its preview at a log-out", Before::preview, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new application for each case keeps the count of one comment from including an earlier
        // case's note.
        TestApp app;
        recordNote(app, 1s);
        if (each.before == Before::pause) {
            app->click(app.l10n().pauseTooltip());
        } else if (each.before == Before::send) {
            // Nothing is awaited after this click, so the close below arrives while the send may
            // still be running; the single comment expected later shows that the two did not both
            // add one.
            app->click(app.l10n().sendVoiceNote());
        } else if (each.before == Before::preview) {
            app->click(app.l10n().pauseTooltip());
            app->click(app.l10n().previewTooltip());
            ASSERT_TRUE(app->waitFor(app.l10n().continueRecording()));
        }
        if (each.isShutdown) {
            app.window().closeForShutdown();
        } else {
            app.requestClose();
        }
        ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
        expectNoteOfOneSecondAfterARestart(app);
    }
}

TEST(VoiceNoteQuit, AQuitAskedAgainAfterAnotherHolderCalledTheFirstOffSendsTheNoteOnce) {
    TestApp app;
    recordNote(app, 1s);
    app.requestClose();
    // As an editor does whose unsaved work the disk refuses.
    app.context().quitBarrier.abandon();
    app.requestClose();
    // Checked before anything is awaited, while the second request still holds the end back for
    // the note.
    EXPECT_TRUE(app.context().quitBarrier.isHolding());
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    expectNoteOfOneSecondAfterARestart(app);
}

TEST(VoiceNoteQuit, ANoteGoesToTheTakeItWasBegunOnWhenACollectionsTakeIsRefined) {
    TestApp app;
    recordNote(app, 1s);
    Project north = makeProject(u"north"_s);
    app.state().projects().createProject(north);
    TranslationRecording collected = makeTakeWithVerses(u"rec_north"_s);
    collected.projectId = north.id;
    app.addTake(collected);
    app.state().collections().createCollection(
        {.id = u"lake"_s, .name = u"Lake"_s, .projectIds = {north.id}});
    app.navigator().enterCollectionView(u"lake"_s);
    app.navigator().openInRefine(collected);

    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    app.restart();
    await(app.state().allRecordsRead());
    // The take on screen at the quit must stay without comments; the note belongs to the one
    // recordNote opened.
    EXPECT_TRUE(commentsOn(app, collected.id).isEmpty());
    ASSERT_EQ(commentsOn(app).size(), 1);
    EXPECT_NEAR(commentsOn(app)[0].audioDurationMs, 1000, 50);
}

TEST(VoiceNoteQuit, ANoteIsInTheRoundOfItsTakesProjectWhenAnotherIsActive) {
    TestApp app;
    recordNote(app, 1s);
    // Read before north is created, because creating a project makes it the active one.
    const int ownRound = app.state().projects().activeProject()->currentRound;
    Project north = makeProject(u"north"_s);
    // The offset keeps the rounds apart: if the own round is 1, north's is 4, and a note filed
    // under the active project would show 4.
    north.currentRound = ownRound + 3;
    app.state().projects().createProject(north);
    ASSERT_EQ(app.state().projects().activeProjectId(), north.id);

    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    app.restart();
    await(app.state().allRecordsRead());
    ASSERT_EQ(commentsOn(app).size(), 1);
    EXPECT_EQ(commentsOn(app)[0].round, ownRound);
}

TEST(VoiceNoteQuit, ANoteWithoutSoundLeavesNothingBehind) {
    TestApp app;
    recordNote(app, 0ms);
    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    app.restart();
    await(app.state().allRecordsRead());
    EXPECT_TRUE(commentsOn(app).isEmpty());
    EXPECT_TRUE(noteFiles(app).isEmpty());
}

TEST(VoiceNoteQuit, ANoteThatCannotBeFinishedCallsTheEndOffAndKeepsItsParts) {
    TestApp app;
    recordNote(app, 1s);
    app->click(app.l10n().pauseTooltip());
    app->click(app.l10n().previewTooltip());
    // A part continued in silence gives no file, so the note cannot be finished.
    app->click(app.l10n().continueRecording());
    ASSERT_TRUE(app->waitFor(app.l10n().sendVoiceNote()));

    app.requestClose();
    // Only the start is compared, with an empty detail, so the reason that follows in the message
    // does not matter.
    ASSERT_TRUE(
        waitUntil([&] { return app.snackBarText().startsWith(app.l10n().recordingFailed({})); }));
    // Lets pending work run first, so that an end that came late would still be caught by the next
    // check.
    app->settle();
    EXPECT_FALSE(app.hasEnded());
    EXPECT_TRUE(commentsOn(app).isEmpty());
    EXPECT_EQ(noteFiles(app).size(), 1);

    // The second request succeeds with the kept part alone, which is why the note is still one
    // second long.
    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    expectNoteOfOneSecondAfterARestart(app);
}

} // namespace
} // namespace orvel::test
