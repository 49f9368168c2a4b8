/*
 * Drives the translate tab's recorder through its buttons, plays tones into a virtual microphone
 * and checks the result by the pitch of what is stored or heard. The usual path is openRecorder,
 * then speak, then send or discard, and each step waits for the text that the next one needs.
 * Every verse is spoken at its own frequency, so a measured pitch tells which piece of sound
 * survived. Restarts, undo and the session folders on disk show what outlives the screen.
 */
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/translate/take_card.h"
#include "support/app/test_app.h"
#include "support/audio/virtual_sound.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "views/kit/controls/button.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class Recording : public testing::Test {
protected:
    Recording() {
        app.state().selection().selectPericope(
            test::makePericope(u"passage-1"_s, u"41001001-41001004"_s));
        app.state().settings().setTabIndex(tabIndex::translate);
    }

    // Verse button "1" shows that the recorder is open. The label "New recording" is then clicked
    // a second time, through speak or startSpeaking, to begin the sound itself.
    void openRecorder() {
        app->click(u"New recording"_s);
        ASSERT_TRUE(app->waitFor(u"1"_s));
    }
    // Returns with the recording still running. The verse is clicked before the tone plays, so its
    // marker lies ahead of its sound. "Pause" must be in view first, as it shows that recording
    // has begun.
    void startSpeaking(const QString& button, const QString& verse, double hertz) {
        app->clickWhenReady(button);
        ASSERT_TRUE(app->waitFor(u"Pause"_s));
        app->click(verse);
        test::await(test::playIntoMicrophone(test::writeAudioFile(
            app.profile.outsidePath(u"voice.wav"_s), test::tone(hertz, 1500ms))));
    }
    void speak(const QString& button, const QString& verse, double hertz) {
        startSpeaking(button, verse, hertz);
        app->click(u"Pause"_s);
        ASSERT_TRUE(app->waitFor(u"Play"_s));
    }
    // Returns a value, so it can't use ASSERT, which needs a void function. The single card
    // matters after an edit too: a second take beside the first would fail here. at(0) needs a
    // non-empty list.
    TranslationRecording send() {
        app->clickWhenReady(u"Send"_s);
        EXPECT_TRUE(app->waitFor(u"Recording 1"_s));
        EXPECT_EQ(app->all<TakeCard>().size(), 1);
        return app.state().takes().currentRecordings().at(0);
    }
    // Ends while "Undo" can still be clicked, which the callers rely on.
    void discard() {
        app->goBack();
        app->click(u"Discard"_s);
        ASSERT_TRUE(app->waitFor(u"Discarded"_s));
    }
    // One folder per session; the list is also empty when the recordings folder doesn't exist.
    QStringList sessions() {
        return QDir(app.profile.supportPath(u"recordings"_s))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    bool hasDiscardMarker() {
        return QFile::exists(app.profile.supportPath(u"pending_discard.json"_s));
    }
    // Cuts the range out first and then drops the silence around the sound, so a range may include
    // pauses but must not reach into another tone.
    static double pitchBetween(const TranslationRecording& take, qint64 fromMs, qint64 toMs) {
        return test::pitchOf(test::audiblePart(test::part(test::decodeAudioFile(take.filePath),
                                                          std::chrono::milliseconds(fromMs),
                                                          std::chrono::milliseconds(toMs))));
    }

    test::TestApp app{{.realSound = true}};
};

TEST_F(Recording, ATakeInTwoGoesIsStoredHeardAndEdited) {
    openRecorder();
    speak(u"New recording"_s, u"1"_s, 440);
    speak(app.l10n().continueRecording(), u"2"_s, 880);
    const TranslationRecording take = send();
    ASSERT_EQ(take.verseMarkers.size(), 2);
    // Stops 300 ms short of the second marker to keep the 880 Hz tone out of the measurement. With
    // a tolerance of 20, anything from 420 to 460 Hz passes.
    EXPECT_NEAR(pitchBetween(take, 0, take.verseMarkers[1].positionMs - 300), 440, 20);
    // Once sent, the two goes are a single file, with no pieces left beside it.
    const QDir folder = QFileInfo(take.filePath).dir();
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"final_output.m4a"_s});

    app.restart();
    ASSERT_TRUE(app->waitFor(u"Recording 1"_s));
    EXPECT_EQ(app.state().takes().recordingById(take.id)->verseMarkers, take.verseMarkers);
    app->click(app.l10n().nextSection());
    // Playback has to start at verse 2. With markers at 0 and 1600 ms one step gets there; with
    // markers at 120 and 1700 ms the first step only reaches verse 1, so a second is needed.
    if (take.verseMarkers[0].positionMs > 0) {
        app->click(app.l10n().nextSection());
    }
    // Listens before "Play" is clicked, so that the start of the sound is not missed.
    test::Listener listener;
    app->click(u"Play"_s);
    ASSERT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
    EXPECT_NEAR(test::pitchOf(listener.heardUntilQuiet()), 880, 20);

    app->rightClick(u"Recording 1"_s);
    app->click(u"Edit"_s);
    speak(app.l10n().continueRecording(), u"3"_s, 660);
    const TranslationRecording edited = send();
    EXPECT_EQ(edited.id, take.id);
    EXPECT_EQ(edited.verseMarkers.size(), 3);
    // Whatever lies beyond the old length can only be the third go, at 660 Hz.
    EXPECT_NEAR(pitchBetween(edited, take.durationMs, edited.durationMs), 660, 20);
    // The edited take keeps its id but not its folder: the earlier one must be gone.
    EXPECT_FALSE(QFile::exists(folder.path()));
}

// A peer's take whose audio could not be read is kept as it came, and says so when it is played
// rather than stay silent.
TEST_F(Recording, ATakeWhoseAudioIsNoSoundSaysItCannotPlay) {
    TranslationRecording take = test::makeTake(u"rec_junk"_s);
    take.filePath = test::makeFile(
        app.profile.supportPath(u"recordings/import_1/audio/rec_junk.m4a"_s), "no audio at all");
    take.label = u"From a peer"_s;
    app.addTake(take);
    ASSERT_TRUE(app->waitFor(u"From a peer"_s));
    // Empties the messages shown so far, so that the text awaited below comes from the click on
    // "Play".
    std::ignore = app.takeSnackBars();
    app->click(u"Play"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !app.snackBarText().isEmpty(); }));
    EXPECT_EQ(app.snackBarText(), app.l10n().mediaPlayFailed());
    ASSERT_TRUE(app->waitFor(u"Play"_s));
}

TEST_F(Recording, UndoBringsADiscardedTakeBack) {
    openRecorder();
    speak(u"New recording"_s, u"1"_s, 440);
    discard();
    app->click(u"Undo"_s);
    ASSERT_TRUE(app->waitFor(u"Play"_s));
    const TranslationRecording take = send();
    EXPECT_EQ(take.verseMarkers.size(), 1);
    EXPECT_NEAR(pitchBetween(take, 0, take.durationMs), 440, 20);
    EXPECT_FALSE(hasDiscardMarker());
}

TEST_F(Recording, RecordingAtOnceAfterAnUndoGoesOnFromTheTake) {
    openRecorder();
    speak(u"New recording"_s, u"1"_s, 440);
    discard();
    app->click(u"Undo"_s);
    // At the first sight of the button, before the session has settled.
    ASSERT_TRUE(app->waitFor(app.l10n().continueRecording()));
    // The steps of speak are written out here because it starts with clickWhenReady, while this
    // click must come at once. No verse is clicked for the second tone.
    app->click(app.l10n().continueRecording());
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    test::await(test::playIntoMicrophone(
        test::writeAudioFile(app.profile.outsidePath(u"voice.wav"_s), test::tone(880, 1500ms))));
    app->click(u"Pause"_s);
    ASSERT_TRUE(app->waitFor(u"Play"_s));
    const TranslationRecording take = send();
    // Each tone lasts 1500 ms, so more than 2500 ms means that both are there. The 1200 ms
    // measured at either end stay within one tone.
    EXPECT_GT(take.durationMs, 2500);
    EXPECT_NEAR(pitchBetween(take, 0, 1200), 440, 20);
    EXPECT_NEAR(pitchBetween(take, take.durationMs - 1200, take.durationMs), 880, 20);
}

TEST_F(Recording, AnUndoOnAnotherTabReturnsToTheRecorder) {
    openRecorder();
    speak(u"New recording"_s, u"1"_s, 440);
    discard();
    app->click(app.l10n().navChoose());
    // Without a real change of tab, the last check would pass even if undo never switched back.
    ASSERT_EQ(app.state().settings().currentTabIndex(), tabIndex::choose);
    app->click(u"Undo"_s);
    ASSERT_TRUE(app->waitFor(u"Play"_s));
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
}

TEST_F(Recording, TwoSessionsThatWereLeftUnsavedAreOfferedInTurn) {
    // Leaves a paused take neither sent nor discarded and restarts. Passage and tab are set anew
    // because the second call follows a restart.
    const auto recordAndBreakOff = [this](double hertz) {
        app.state().selection().selectPericope(
            test::makePericope(u"passage-1"_s, u"41001001-41001004"_s));
        app.state().settings().setTabIndex(tabIndex::translate);
        app.save();
        openRecorder();
        speak(u"New recording"_s, u"1"_s, hertz);
        app.restart();
        ASSERT_TRUE(app->waitFor(u"Unsaved recording"_s));
    };
    ASSERT_NO_FATAL_FAILURE(recordAndBreakOff(300));
    // Leaves the first offer unanswered, so that its session is still waiting when the second is
    // recorded.
    app->goBack();
    ASSERT_NO_FATAL_FAILURE(recordAndBreakOff(600));

    // The older session is offered first. The count goes from 0 to 1 and then to 2, and the take
    // just recovered is the last in the list.
    for (const double hertz : {300, 600}) {
        const auto takes = [this] { return app.state().takes().recordingsFor(u"passage-1"_s); };
        const qsizetype before = takes().size();
        app->clickWhenReady(u"pending_take_recover"_s);
        ASSERT_TRUE(test::waitUntil([&] { return takes().size() > before; }));
        EXPECT_NEAR(pitchBetween(takes().last(), 0, takes().last().durationMs), hertz, 20);
    }
}

TEST_F(Recording, ADiscardThatIsNotUndoneLeavesNothing) {
    openRecorder();
    // Not speak, because the first discard must hit a recording that was never paused. Its undo
    // still comes back with "Play", while the second discard is left to run out.
    startSpeaking(u"New recording"_s, u"1"_s, 440);
    discard();
    app->click(u"Undo"_s);
    ASSERT_TRUE(app->waitFor(u"Play"_s));
    discard();
    ASSERT_TRUE(test::waitUntil([&] { return hasDiscardMarker(); }));
    // The sound stays on disk for as long as the discard is pending. Folder and marker then go
    // without a further click, and so does the offer to undo.
    EXPECT_EQ(sessions().size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return sessions().isEmpty() && !hasDiscardMarker(); }));
    EXPECT_TRUE(app->waitForGone(u"Undo"_s));
}

} // namespace
} // namespace orvel
