/*
 * Plays a user's part on the refine screen, by click, drag and key, to check voice notes and
 * imported audio from the composer bar through to the stored comment. Sound is scripted: a test
 * feeds the fake microphone with tones, reads the states of the fake players, and looks at what
 * was sent with `commentsOn`. Much of the work finishes after the click that began it, so steps
 * are held apart by `waitFor`, `waitForGone` and `waitUntil`; a tooltip that appears or goes is
 * the usual sign that the bar has reached its next state.
 */
#include "refine_screen_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/ui_locale.h"
#include "screens/refine/comment_bubble.h"
#include "screens/refine/composer_bar.h"
#include "screens/refine/refine_screen.h"
#include "support/audio/sound.h"
#include "support/refine/refine_stage.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

TEST_F(RefineScreenTest, ImportedAudioGoesWithTheTypedTextAndPlaysOnThroughAReaction) {
    openInRefine(app);
    app->fill(app->find<TextField>(), u"Like this"_s);
    // A picture offered as audio must fail to import and yet leave the typed text in the field,
    // since the comment sent further down is expected to carry it.
    attach(l10n.uploadAudio(), {makePictureFile(app, u"a.png"_s)});
    EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == l10n.importFailed(); }));
    app.context().ui.snackBars.clear();

    attach(l10n.uploadAudio(),
           {writeAudioFile(app.profile.outsidePath(u"a.wav"_s), tone(440, 2s))});
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    app->click(l10n.sendTooltip());
    const RefineComment comment = commentsOn(app).value(0);
    EXPECT_EQ(comment.text, u"Like this"_s);
    // The two-second tone comes back as 2000 ms, so the length is that of the file's sound.
    EXPECT_EQ(comment.audioDurationMs, 2000);

    // Counted before the click, so that one more player afterwards shows the bubble got its own on
    // being played.
    const qsizetype playerCount = app.audio.players().size();
    app->click(*app->find<CommentBubble>().findChild<TransportButton*>());
    EXPECT_EQ(app.audio.players().size(), playerCount + 1);
    app->click(l10n.addReactionTooltip());
    app->click(u"👍"_s);
    EXPECT_TRUE(waitUntil([&] { return commentsOn(app).first().hasReactions(); }));
    // The reaction changes the comment while its bubble is playing; showing the changed comment
    // must not cost the bubble its player.
    EXPECT_TRUE(isPlaying());
    // The same emoji clicked again takes the reaction back.
    app->click(u"👍"_s);
    EXPECT_FALSE(commentsOn(app).first().hasReactions());
}

TEST_F(RefineScreenTest, AnImportedNoteShowsItsLengthBeforeItIsPlayed) {
    openInRefine(app);
    // Two lengths, so that a fixed label could not pass: 3s must show as "0:03" and 5s as "0:05".
    // The pattern holds for lengths below ten seconds.
    for (const auto length : {3s, 5s}) {
        const QString name = u"%1.wav"_s.arg(length.count());
        attach(l10n.uploadAudio(),
               {writeAudioFile(app.profile.outsidePath(name), tone(440, length))});
        ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
        EXPECT_TRUE(app->shows(u"0:0%1"_s.arg(length.count()))) << length.count();
        app->click(l10n.discardVoiceNote());
        // The next round waits for this same tooltip to appear, and would be content with the old
        // preview if that were still on show.
        ASSERT_TRUE(app->waitForGone(l10n.continueRecording()));
    }
}

TEST_F(RefineScreenTest, AVoiceNoteLetsTheTakePlayOnUntilItsPreviewStarts) {
    openInRefine(app);
    const RefinePlayer& take = app->find<RefineScreen>().player();
    // Counts the players that are playing at the moment, not those that exist.
    const auto playerCount = [&] {
        return std::ranges::count(app.audio.players(), PlayerState::playing,
                                  &ScriptedPlayer::state);
    };
    app->click(l10n.playTooltip());
    ASSERT_TRUE(take.isPlaying());

    clickInBar(l10n.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
    app.audio.microphone()->speak(tone(440, 1s));
    clickInBar(l10n.pauseTooltip());
    EXPECT_TRUE(take.isPlaying());
    clickInBar(l10n.previewTooltip());
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    // The take is paused and yet one player is playing, which must then be the preview.
    EXPECT_TRUE(waitUntil([&] { return take.isPaused() && playerCount() == 1; }));

    app->click(l10n.playTooltip());
    EXPECT_TRUE(take.isPlaying());
    // It works the other way too: with the take playing again, a count of one means that the
    // preview has fallen silent.
    EXPECT_TRUE(waitUntil([&] { return playerCount() == 1; }));
}

// What the engine gives as the reason is English, but of the microphone the user hears in the
// language of the interface: whether it could not be opened, or stopped during a voice note.
TEST_F(RefineScreenTest, AVoiceNoteTellsTheMicrophonesTroubleInTheUsersLanguage) {
    app.state().settings().setUiLanguage(u"ar"_s);
    openInRefine(app);
    const AppLocalizations arabic = lookupAppLocalizations(Locale("ar"));
    app.audio.refuseMicrophone(MicrophoneException::Reason::noDevice);
    clickInBar(arabic.recordVoiceNote());
    EXPECT_TRUE(app->waitFor(arabic.recordingFailed(arabic.recordingFailedNoMicrophone())));
    // Clears the first message away, so that the wait at the end is for the one about the stopped
    // microphone.
    app.context().ui.snackBars.clear();

    app.audio.refuseMicrophone(std::nullopt);
    clickInBar(arabic.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(arabic.sendVoiceNote()));
    app.audio.microphone()->fail();
    EXPECT_TRUE(app->waitFor(arabic.recordingFailed(arabic.recordingFailedMicrophoneStopped())));
}

TEST_F(RefineScreenTest, TheSecondPressOfADoubleClickStartsNoNoteAndSendsNone) {
    openInRefine(app);
    app->click(l10n.addCommentHint());
    app->type(u"Too fast"_s);
    // The callback runs between the two presses and holds the second back until the button has
    // changed its role, when a stray press would do harm. An ASSERT in it leaves the lambda alone,
    // not the test, so the checks below still run.
    app->doubleClick(app->find(l10n.sendTooltip()),
                     [&] { ASSERT_TRUE(app->waitFor(l10n.recordVoiceNote())); });
    EXPECT_EQ(commentsOn(app).size(), 1);
    EXPECT_FALSE(app->shows(l10n.sendVoiceNote()));

    // Here the danger is reversed: the second press meets a bar that already offers to send the
    // note just begun.
    app->doubleClick(app->find(l10n.recordVoiceNote()), [&] {
        ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
        app.audio.microphone()->speak(tone(440, 1s));
    });
    // Still recording, the note can be paused.
    clickInBar(l10n.pauseTooltip());
    EXPECT_TRUE(app->waitFor(l10n.resumeTooltip()));
    // Still the typed comment alone: the second press has not sent the note.
    EXPECT_EQ(commentsOn(app).size(), 1);
}

// The microphone must not go on hearing the Translate tab's work into a note whose controls are
// out of sight, also when the tab is left while the recording is still starting; the note waits,
// paused and whole, for the user to come back to it.
TEST_F(RefineScreenTest, LeavingTheTabPausesAVoiceNoteBeingRecorded) {
    openInRefine(app);
    // The first round leaves once recording is under way, the second straight after the click,
    // without waiting for the start.
    for (const bool leavesWhileStarting : {false, true}) {
        clickInBar(l10n.recordVoiceNote());
        if (!leavesWhileStarting) {
            ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
            app.audio.microphone()->speak(tone(440, 1s));
        }
        app.state().settings().setTabIndex(tabIndex::translate);
        app->settle();
        EXPECT_TRUE(waitUntil([&] { return !app.audio.microphone()->isRunning(); }))
            << leavesWhileStarting;

        app.state().settings().setTabIndex(tabIndex::refine);
        ASSERT_TRUE(app->waitFor(l10n.resumeTooltip())) << leavesWhileStarting;
        clickInBar(l10n.resumeTooltip());
        ASSERT_TRUE(waitUntil([&] { return app.audio.microphone()->isRunning(); }));
        // In the second round this is the first sound the note receives; in the first it is added
        // to the second already recorded.
        app.audio.microphone()->speak(tone(440, 1s));
        clickInBar(l10n.sendVoiceNote());
        ASSERT_TRUE(app->waitForGone(l10n.sendVoiceNote()));
    }
    EXPECT_TRUE(waitUntil([&] { return commentsOn(app).size() == 2; }));
    EXPECT_TRUE(std::ranges::all_of(commentsOn(app), &RefineComment::isAudio));
}

// The preview that a note turns into plays nothing once its tab has been left meanwhile.
TEST_F(RefineScreenTest, LeavingTheTabWhileANoteTurnsIntoItsPreviewPlaysNothing) {
    openInRefine(app);
    clickInBar(l10n.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
    app.audio.microphone()->speak(tone(440, 1s));
    clickInBar(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.previewTooltip()));
    // Players that exist by now are skipped below, so that the one found is the preview's.
    const qsizetype playerCount = app.audio.players().size();
    clickInBar(l10n.previewTooltip());
    // Follows the click with no wait between, so that the tab is left while the preview is still
    // being made.
    app.state().settings().setTabIndex(tabIndex::translate);
    // Asked to play, the preview's player opens its note.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(
            app.audio.players() | std::views::drop(playerCount),
            [](const ScriptedPlayer* player) { return player->source().has_value(); });
    }));
    // Checked any sooner, the silence would prove nothing, as the player might not yet have come
    // to the point of starting.
    app->settle();
    EXPECT_FALSE(isPlaying());

    app.state().settings().setTabIndex(tabIndex::refine);
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    // Sending after the return shows that the note outlived the time away.
    clickInBar(l10n.sendTooltip());
    EXPECT_TRUE(waitUntil([&] { return commentsOn(app).size() == 1; }));
}

// A note is about the take that it was recorded on; a range chosen on the take turned to after it
// stays with that take.
TEST_F(RefineScreenTest, AVoiceNoteGoesToTheTakeItWasBegunOn) {
    openInRefine(app);
    clickInBar(l10n.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
    app.audio.microphone()->speak(tone(440, 1s));

    // Turns to another take while the note is still recording, with no pause or send before it.
    openInRefine(app, makeTakeWithVerses(u"rec_2"_s));
    app->drag(track(), pointAt(track(), 5000), pointAt(track(), 12000));
    clickInBar(l10n.sendVoiceNote());
    // Without a name `commentsOn` reads the take opened first, where the note belongs; the output
    // on failure tells whether it went to the other one instead.
    ASSERT_TRUE(waitUntil([&] { return commentsOn(app).size() == 1; }))
        << commentsOn(app, u"rec_2"_s).size() << app->visibleTexts().join(u"|"_s).toStdString();
    const RefineComment note = commentsOn(app).first();
    EXPECT_TRUE(note.isAudio());
    EXPECT_FALSE(note.audioReferenceMs) << "the range was chosen on the other take";
    EXPECT_TRUE(commentsOn(app, u"rec_2"_s).isEmpty());

    app->click(l10n.addCommentHint());
    app->type(u"On the second"_s);
    app->click(l10n.sendTooltip());
    ASSERT_TRUE(waitUntil([&] { return commentsOn(app, u"rec_2"_s).size() == 1; }));
    // The range from 5000 to 12000 was still there for the typed comment, which refers to its
    // start. A drag lands near the time aimed at, hence the 250 ms either way; a missing reference
    // counts as 0 and fails.
    EXPECT_NEAR(commentsOn(app, u"rec_2"_s).first().audioReferenceMs.value_or(0), 5000, 250);
}

TEST_F(RefineScreenTest, AVoiceNoteIsRecordedPreviewedAndSentByKeysAlone) {
    openInRefine(app);
    const auto& bar = app->find<ComposerBar>();
    // Tooltips tell the buttons apart, but the stage can have the same ones, such as that for
    // play, so the focused widget must also lie within the bar.
    const auto keyboardIsOn = [&](const QString& tooltip) {
        const QWidget* focused = QApplication::focusWidget();
        return focused && bar.isAncestorOf(focused) && focused->toolTip() == tooltip;
    };
    for (auto* button : bar.findChildren<IconButton*>()) {
        if (button->isVisible() && button->toolTip() == l10n.recordVoiceNote()) {
            button->setFocus(Qt::TabFocusReason);
        }
    }
    ASSERT_TRUE(keyboardIsOn(l10n.recordVoiceNote()));

    // Each button makes way for another, which the keyboard must meet in the bar: left to the
    // stage's navigation, the next space would leave the tab.
    app->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return keyboardIsOn(l10n.pauseTooltip()); }));
    app.audio.microphone()->speak(tone(440, 1s));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return keyboardIsOn(l10n.resumeTooltip()); }));
    // Qt reports Shift+Tab as `Key_Backtab`. The preview button comes just before the resume
    // button in the focus order.
    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(keyboardIsOn(l10n.previewTooltip()));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    // Either button will do, as it depends on whether the short preview is playing at that moment.
    EXPECT_TRUE(waitUntil(
        [&] { return keyboardIsOn(l10n.pauseTooltip()) || keyboardIsOn(l10n.playTooltip()); }));

    // Bounded, so that a focus order that never reaches the send button ends in the failed check
    // below and not in an endless loop.
    for (int step = 0; step < 4 && !keyboardIsOn(l10n.sendTooltip()); ++step) {
        app->press(Qt::Key_Tab);
    }
    ASSERT_TRUE(keyboardIsOn(l10n.sendTooltip()));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return commentsOn(app).size() == 1; }));
    EXPECT_TRUE(commentsOn(app).front().isAudio());
    // The bar is back where it began, and the keyboard with it, ready for another note.
    EXPECT_TRUE(waitUntil([&] { return keyboardIsOn(l10n.recordVoiceNote()); }));
}

} // namespace
} // namespace orvel::test
