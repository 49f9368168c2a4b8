// What the study tab's player does as a whole: another player, leaving the tab, a change of view,
// a collapsed card, the speed chips, and the tab going away.

#include "models/references/reference_audio.h"
#include "models/spoken_text/sentences.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/understand_playback_rig.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

TEST_F(UnderstandPlaybackTest, AnotherPlayerPausesTheTabButLeavesAPausedReadingAlone) {
    const StepAudio audio = step();
    run(controller->steps().play(audio));
    device().advanceTo(7000ms);
    settle();
    rig.playback().coordinator().activate(u"reference:2:_:scripture:bsb"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->states().viewStateFor(audio.key).position, 7000ms);
    EXPECT_EQ(controller->states().savedStateFor(audio.key).playerState, PlayerState::paused);

    const ScripturePassage spoken = spokenPassage();
    run(controller->scripture().play(spoken));
    run(controller->scripture().play(spoken)); // Paused.
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    const milliseconds shown = controller->card().position();
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(controller->card().position(), shown);
    EXPECT_TRUE(tts.isPaused());
}

TEST_F(UnderstandPlaybackTest, AnotherPlayerStartingWhileACardStartsLeavesItPaused) {
    // The step has claimed playback and asked the engine to play, which has not said so yet.
    launch(controller->steps().play(step()));
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"take:other"_s));
    run(controller->steps().play(step()));
    EXPECT_EQ(controller->card().state(), PlayerState::playing) << "it plays on when asked";
}

TEST_F(UnderstandPlaybackTest, AnotherPlayerWhileAPausedStepResumesLeavesItPaused) {
    const StepAudio audio = step();
    run(controller->steps().play(audio));
    device().advanceTo(7000ms);
    settle();
    run(controller->steps().play(audio)); // Paused.
    ASSERT_EQ(device().state(), PlayerState::paused);
    // The step has claimed playback and asked the engine to resume, which has not said so yet.
    launch(controller->steps().play(audio));
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->card().position(), 7000ms);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"take:other"_s));
    run(controller->steps().play(audio));
    EXPECT_EQ(controller->card().state(), PlayerState::playing) << "it plays on when asked";
    EXPECT_EQ(device().position(), 7000ms);
}

TEST_F(UnderstandPlaybackTest, TheRefinePanelsCopyOfTheTabSilencesTheTab) {
    UnderstandPlaybackController panel(
        understandServices(*this, *this, [](const QString&) { return u"eng"_s; }),
        tabIndex::refine);
    EXPECT_EQ(panel.focus().ownerId(), u"understand:shared:3"_s);
    run(controller->scripture().play(passage()));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    run(panel.steps().play(step()));
    EXPECT_EQ(panel.card().state(), PlayerState::playing);
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(u"understand:shared:3"_s));
}

TEST_F(UnderstandPlaybackTest, LeavingTheTabPausesWhatIsReadAndGivesUpPlayback) {
    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().speakFromSentence(note, 1));
    ASSERT_TRUE(ownsPlayback());
    run(controller->focus().pauseForLeavingHostTab());
    ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    EXPECT_FALSE(ownsPlayback());
    EXPECT_EQ(controller->reading().viewState(note.key, note.text),
              (InlineReadingState{true, true, false}));

    run(controller->reading().toggle(note));
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentSentenceIndex(), 1);
}

TEST_F(UnderstandPlaybackTest, AVoiceThatBeginsOnlyAfterTheTabWasLeftStaysSilent) {
    speech.speech.startsByItself = false;
    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().speakFromSentence(note, 1));
    run(controller->focus().pauseForLeavingHostTab());
    emit speech.engine->started();
    settle();
    EXPECT_FALSE(tts.isPlaying());
    EXPECT_FALSE(controller->reading().viewState(note.key, note.text).playing);
    EXPECT_FALSE(ownsPlayback());

    const ScripturePassage spoken = spokenPassage();
    run(controller->scripture().play(spoken));
    ASSERT_EQ(controller->card().state(), PlayerState::playing);
    run(controller->focus().pauseForLeavingHostTab());
    ASSERT_NE(controller->card().state(), PlayerState::playing);
    emit speech.engine->started();
    settle();
    EXPECT_NE(controller->card().state(), PlayerState::playing);
    EXPECT_FALSE(tts.isPlaying());
    EXPECT_FALSE(ownsPlayback());
}

TEST_F(UnderstandPlaybackTest, ANoteWhoseVoiceBeginsLateKeepsItsPlaceUntilThen) {
    speech.speech.startsByItself = false;
    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    // Refused by an engine that begins all the same, and read from a sentence while paused.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        speech.speech.speakResult = refused ? SpeakResult::refused : SpeakResult::accepted;
        run(refused ? controller->reading().toggle(note)
                    : controller->reading().speakFromSentence(note, 1));
        settle();
        EXPECT_EQ(controller->reading().key(), note.key);
        EXPECT_TRUE(ownsPlayback());
        EXPECT_FALSE(controller->reading().viewState(note.key, note.text).playing);

        emit speech.engine->started();
        settle();
        EXPECT_TRUE(controller->reading().viewState(note.key, note.text).playing);
        EXPECT_TRUE(ownsPlayback());
        EXPECT_EQ(controller->states().savedStateFor(note.key).playerState, PlayerState::playing);
        run(controller->reading().toggle(note));
        ASSERT_TRUE(waitUntil([&] { return tts.isPaused(); }));
    }
}

TEST_F(UnderstandPlaybackTest, AStartOvertakenByAnotherOfTheSameNoteLeavesItTheReading) {
    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().toggle(note));
    ASSERT_TRUE(tts.isPlaying());

    // Two taps on a sentence while the voice before them is slow to stop.
    speech.speech.stalling = {u"stop"_s};
    launch(controller->reading().speakFromSentence(note, 1));
    ASSERT_TRUE(waitUntil([&] { return speech.speech.calls.contains(u"stop"); }));
    launch(controller->reading().speakFromSentence(note, 0));
    settle();
    speech.speech.stalling.clear();
    voice().answerStalled();
    ASSERT_TRUE(waitUntil([&] { return speech.speech.spoken.size() == 2; }));
    settle();
    EXPECT_TRUE(controller->reading().viewState(note.key, note.text).playing);
    EXPECT_TRUE(ownsPlayback()) << "the reading sounds unowned";
}

TEST_F(UnderstandPlaybackTest, AViewChangeParksTheCardUnderTheScopeItWasPlayedIn) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    const QString scope = controller->states().scopeKey();
    EXPECT_EQ(scope, u"__global__"_s);
    run(controller->scripture().play(mark));
    device().advanceTo(13'000ms);
    settle();

    controller->focus().stopForViewChange(scope, false);
    settle();
    EXPECT_EQ(controller->card().key(), std::nullopt);
    EXPECT_EQ(device().state(), PlayerState::stopped);
    EXPECT_EQ(controller->states().savedStateFor(key, scope).playerState, PlayerState::paused);
    EXPECT_EQ(controller->states().savedStateFor(key, scope).position, 3000ms);

    // Another passage of the same project: its cards start afresh.
    controller->focus().stopForViewChange(scope, true);
    EXPECT_EQ(controller->states().savedStateFor(key, scope), PreservedPlaybackState{});
}

TEST_F(UnderstandPlaybackTest, AViewChangeStopsOnlyWhatTheTabReads) {
    // Another view reads aloud on the same service: the tab has no say over it.
    ASSERT_TRUE(await(tts.speak(u"Read by another view."_s)));
    settle();
    controller->focus().stopForViewChange(controller->states().scopeKey(), true);
    settle();
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_FALSE(speech.speech.calls.contains(u"stop"_s));

    const InlineText note = stepText(u"otn:eng:mrk-1"_s);
    run(controller->reading().toggle(note));
    ASSERT_TRUE(controller->reading().isSpeaking());
    controller->focus().stopForViewChange(controller->states().scopeKey(), true);
    settle();
    EXPECT_FALSE(tts.isActive());
    EXPECT_FALSE(controller->reading().isActive());
}

TEST_F(UnderstandPlaybackTest, AViewChangeDuringALoadLeavesTheEngineSilent) {
    const ScripturePassage mark = passage();
    const std::pair<const char*, std::function<QCoro::Task<>()>> starts[] = {
        {"passage", [&] { return controller->scripture().play(mark); }},
        {"step", [&] { return controller->steps().play(step()); }},
    };
    run(controller->scripture().seekAbsolute(mark, 0ms));
    run(controller->focus().stopAudio());
    for (const auto& [name, start] : starts) {
        Promise<> hold = device().stall();
        launch(start());
        settle();
        controller->focus().stopForViewChange(controller->states().scopeKey(), true);
        hold.resolve();
        settle();
        EXPECT_NE(device().state(), PlayerState::playing) << name;
        EXPECT_FALSE(ownsPlayback()) << name;
        EXPECT_EQ(controller->card().key(), std::nullopt) << name;
        EXPECT_EQ(controller->card().state(), PlayerState::stopped) << name;
    }
}

TEST_F(UnderstandPlaybackTest, ACardStartedAsAPassageEndsKeepsPlaying) {
    const ScripturePassage mark = passage();
    run(controller->scripture().seekAbsolute(mark, 6500ms));
    run(controller->scripture().play(mark));
    ASSERT_EQ(controller->card().segment(), 1);
    Promise<> hold = device().stall();
    device().advanceTo(3000ms); // The passage is over: its stop waits on the engine.
    settle();
    launch(controller->steps().play(step()));
    settle();
    hold.resolve();
    settle();
    EXPECT_EQ(controller->card().stepKey(), step().key);
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_EQ(device().source(), AudioSource::file(step().audioUrl));
    EXPECT_TRUE(ownsPlayback());
    EXPECT_EQ(controller->states().viewStateFor(scripturePassageKey(mark)).position, 0ms);
}

// Two cards pressed one after the other, while the playing passage is still being stopped or the
// first is still starting: the later press is the one heard, alone, under the tab's ownership.
TEST_F(UnderstandPlaybackTest, OfTwoCardsPressedAtOnceOnlyTheLaterSounds) {
    const ScripturePassage spoken = spokenPassage();
    const InlineText note = stepText(u"eng:mrk-1:1"_s, u"Tell the passage again."_s);
    enum class Last { step, passageReadAloud, noteReadAloud };
    const auto playStep = [&] { launch(controller->steps().play(step())); };
    const auto readPassage = [&] { launch(controller->scripture().play(spoken)); };
    const auto readNote = [&] { launch(controller->reading().toggle(note)); };
    const struct {
        const char* presses;
        std::function<void()> first;
        std::function<void()> second;
        Last last;
        bool overPassage = true;
    } cases[] = {
        {"a passage read aloud, then a step", readPassage, playStep, Last::step},
        {"a step, then a passage read aloud", playStep, readPassage, Last::passageReadAloud},
        {"a step, then a note read aloud", playStep, readNote, Last::noteReadAloud},
        {"a note read aloud, then a step", readNote, playStep, Last::step},
        {"a step, then a note, over silence", playStep, readNote, Last::noteReadAloud, false},
    };
    for (const auto& [presses, first, second, last, overPassage] : cases) {
        SCOPED_TRACE(presses);
        if (overPassage) {
            run(controller->scripture().play(passage()));
        }
        Promise<> hold = device().stall();
        first();
        second();
        hold.resolve();
        settle();
        if (last == Last::step) {
            EXPECT_EQ(controller->card().stepKey(), step().key);
        }
        EXPECT_EQ(controller->card().state() == PlayerState::playing, last != Last::noteReadAloud);
        EXPECT_EQ(controller->card().readsScriptureAloud(), last == Last::passageReadAloud);
        EXPECT_EQ(device().state() == PlayerState::playing, last == Last::step);
        EXPECT_EQ(tts.isPlaying(), last != Last::step);
        EXPECT_EQ(controller->reading().isLive(note.key, note.text), last == Last::noteReadAloud);
        EXPECT_TRUE(ownsPlayback());
        run(controller->focus().stopAudio());
        run(controller->reading().pauseForSwitch(true));
    }
}

// A step pressed while the speech engine is still taking a note's words on, which it begins at
// once or only after it answers: the step is heard alone, and the note waits, paused.
TEST_F(UnderstandPlaybackTest, AStepPressedWhileANoteIsHandedToTheEngineSoundsAlone) {
    const InlineText note = stepText(u"eng:mrk-1:1"_s, u"Tell the passage again."_s);
    for (const bool beginsAtOnce : {true, false}) {
        SCOPED_TRACE(beginsAtOnce ? "begins at once" : "begins after it answers");
        speech.speech.startsByItself = beginsAtOnce;
        speech.speech.stalling.insert(u"speak"_s);
        launch(controller->reading().toggle(note));
        ASSERT_TRUE(waitUntil([&] { return speech.speech.calls.endsWith(u"speak"_s); }));
        launch(controller->steps().play(step()));
        settle();
        speech.speech.stalling.clear();
        voice().answerStalled();
        settle();
        if (!beginsAtOnce) {
            emit voice().started();
            settle();
        }
        expectStepAloneOverPausedNote(note);
    }
}

// A step pressed while the passage pressed just before still stops the note being read, the step
// going on where it was paused or starting afresh: the passage gives way, and leaves the step it
// finds active to sound.
TEST_F(UnderstandPlaybackTest, AStepPressedWhileAPassageStopsANoteSoundsAlone) {
    const InlineText note = stepText(u"eng:mrk-1:1"_s, u"Tell the passage again."_s);
    for (const bool stepPaused : {true, false}) {
        SCOPED_TRACE(stepPaused ? "the step paused" : "the step stopped");
        run(controller->steps().play(step()));
        if (!stepPaused) {
            run(controller->focus().stopAudio());
        }
        run(controller->reading().toggle(note));
        ASSERT_TRUE(tts.isPlaying());
        Promise<> hold = device().stall();
        speech.speech.stalling.insert(u"stop"_s);
        launch(controller->scripture().play(spokenPassage()));
        ASSERT_TRUE(waitUntil([&] { return speech.speech.calls.endsWith(u"stop"_s); }));
        launch(controller->steps().play(step()));
        speech.speech.stalling.clear();
        voice().answerStalled();
        hold.resolve();
        settle();
        EXPECT_EQ(controller->card().stepKey(), step().key);
        EXPECT_EQ(controller->card().state(), PlayerState::playing);
        expectStepAloneOverPausedNote(note);
    }
}

// The note that a step took over from is told of later, as when its voice ends or another voice
// is chosen: the step keeps playback, and another player still pauses it.
TEST_F(UnderstandPlaybackTest, ANoteThatGaveWayLeavesTheStepItsPlayback) {
    const InlineText note = stepText(u"eng:mrk-1:1"_s, u"Tell the passage again."_s);
    run(controller->reading().toggle(note));
    ASSERT_TRUE(tts.isPlaying());
    run(controller->steps().play(step()));
    ASSERT_EQ(device().state(), PlayerState::playing);
    run(tts.stop());
    EXPECT_TRUE(ownsPlayback());
    EXPECT_EQ(device().state(), PlayerState::playing);
    EXPECT_EQ(controller->states().savedStateFor(note.key).playerState, PlayerState::paused);
    rig.playback().coordinator().activate(u"take:other"_s);
    settle();
    EXPECT_EQ(device().state(), PlayerState::paused);
}

// A note pressed in a language that no voice speaks leaves the one being read in charge: its end
// gives up playback, so that nothing holds it once the tab is silent.
TEST_F(UnderstandPlaybackTest, ANoteWithoutAVoiceLeavesTheReadingItsPlayback) {
    run(controller->reading().toggle(stepText(u"eng:mrk-1:1"_s, u"Tell the passage again."_s)));
    ASSERT_TRUE(tts.isPlaying());
    InlineText unspoken = stepText(u"lao:mrk-1:2"_s);
    unspoken.locale = u"lo-LA"_s;
    run(controller->reading().speakFromSentence(unspoken, 0));
    ASSERT_TRUE(ownsPlayback());
    emit voice().completed();
    ASSERT_TRUE(waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(ownsPlayback());
}

// A card that a note's reading paused goes on when pressed, and the note is parked for it.
TEST_F(UnderstandPlaybackTest, APausedCardGoesOnAloneOverANoteBeingRead) {
    const InlineText note = stepText(u"eng:mrk-1:1"_s, u"Tell the passage again."_s);
    for (const bool isStep : {true, false}) {
        SCOPED_TRACE(isStep ? "a step" : "a passage");
        const auto play = [&] {
            run(isStep ? controller->steps().play(step())
                       : controller->scripture().play(passage()));
        };
        play();
        run(controller->reading().toggle(note));
        ASSERT_TRUE(tts.isPlaying());
        ASSERT_NE(device().state(), PlayerState::playing);
        play();
        EXPECT_EQ(device().state(), PlayerState::playing);
        EXPECT_FALSE(tts.isPlaying());
        EXPECT_EQ(controller->states().savedStateFor(note.key).playerState, PlayerState::paused);
        run(controller->focus().stopAudio());
        run(controller->reading().pauseForSwitch(true));
    }
}

// A passage read aloud, a step, and the passage again, each pressed before the last began: the
// verse is read once, and the card shows it, so that it can be paused.
TEST_F(UnderstandPlaybackTest, APassagePressedAgainAtOnceIsReadUnderItsCard) {
    const ScripturePassage spoken = spokenPassage();
    launch(controller->scripture().play(spoken));
    launch(controller->steps().play(step()));
    launch(controller->scripture().play(spoken));
    settle();
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_EQ(speech.speech.spoken.size(), 1);
    EXPECT_TRUE(controller->card().readsScriptureAloud());
    EXPECT_EQ(controller->card().state(), PlayerState::playing);
    EXPECT_TRUE(ownsPlayback());
    run(controller->scripture().play(spoken));
    EXPECT_TRUE(tts.isPaused());
}

TEST_F(UnderstandPlaybackTest, CollapsingAPlayingCardPausesItFirst) {
    const ScripturePassage mark = passage();
    const QString key = scripturePassageKey(mark);
    run(controller->focus().toggleExpanded(key));
    ASSERT_TRUE(controller->states().viewStateFor(key).isExpanded);
    run(controller->scripture().play(mark));
    device().advanceTo(11'500ms);
    settle();

    // The card's key as the caller had it may be gone before the pause ends.
    auto collapsing = controller->focus().toggleExpanded(QString(key));
    run(std::move(collapsing));
    EXPECT_FALSE(controller->states().viewStateFor(key).isExpanded);
    EXPECT_EQ(controller->card().state(), PlayerState::paused);
    EXPECT_EQ(device().state(), PlayerState::paused);
    EXPECT_EQ(controller->states().viewStateFor(key).position, 1500ms);
}

TEST_F(UnderstandPlaybackTest, SpeedChipsStepThroughTheRatesAndLaterLoadsTakeThem) {
    install->settings().setPlaybackRate(2.0);
    run(controller->speeds().cycleAudio());
    EXPECT_EQ(install->settings().playbackRate(), 0.75);
    install->settings().setPlaybackRate(1.1);
    run(controller->speeds().cycleAudio());
    EXPECT_EQ(install->settings().playbackRate(), 1.0);
    run(controller->speeds().cycleAudio());
    run(controller->scripture().play(passage()));
    EXPECT_EQ(device().rate(), 1.25);
}

TEST_F(UnderstandPlaybackTest, TheTabGoingAwaySilencesWhatItStartedAndTouchesNothingAfter) {
    // The scripted engine never reports a position, so the stream never starts.
    const ScripturePassage mark = passage(remote(u"/mrk_002.mp3"_s));
    run(controller->scripture().seekAbsolute(mark, 4000ms));
    launch(controller->scripture().play(mark));
    settle();
    controller.reset();
    EXPECT_FALSE(waitUntil([&] { return !speech.speech.spoken.isEmpty(); }, 800ms))
        << "a watchdog outlived the tab";
    EXPECT_FALSE(ownsPlayback());

    controller = std::make_unique<UnderstandPlaybackController>(
        understandServices(*this, *this, {}), tabIndex::understand);
    run(controller->reading().toggle(stepText()));
    ASSERT_TRUE(tts.isPlaying());
    controller.reset();
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(ownsPlayback());
}

TEST_F(UnderstandPlaybackTest, WhatComesWhileAStepResumesOrSeeksLandsAsItShows) {
    enum class Comes { tap, stop, seek };
    struct Case {
        /// Held on the engine as it comes: a resume of the paused step, else a seek of the
        /// playing one to 20 s.
        bool resumes;
        Comes comes;
        /// It comes once the engine has answered as far as it can, else at once.
        bool settledFirst;
        PlayerState shown;
        milliseconds position;
        /// How many times it comes, each going as far as it can.
        int times = 1;
    };
    const Case cases[] = {
        {true, Comes::tap, false, PlayerState::playing, 7000ms},
        {true, Comes::tap, true, PlayerState::paused, 7000ms},
        {true, Comes::stop, false, PlayerState::stopped, 0ms},
        {true, Comes::stop, true, PlayerState::stopped, 0ms},
        {true, Comes::seek, false, PlayerState::paused, 20'000ms},
        {true, Comes::seek, true, PlayerState::playing, 20'000ms},
        {false, Comes::tap, false, PlayerState::paused, 20'000ms},
        {false, Comes::tap, true, PlayerState::paused, 20'000ms},
        // Paused, then played again, before the seek has landed.
        {false, Comes::tap, true, PlayerState::playing, 20'000ms, 2},
    };
    const StepAudio audio = step();
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.resumes << ", " << int(row.comes) << " ×"
                                        << row.times << ", " << row.settledFirst);
        run(controller->steps().play(audio));
        device().advanceTo(7000ms);
        settle();
        if (row.resumes) {
            run(controller->steps().play(audio)); // Paused.
        }
        Promise<> hold = device().stall();
        launch(row.resumes ? controller->steps().play(audio)
                           : controller->steps().seekAbsolute(audio, 20'000ms));
        if (row.settledFirst) {
            settle();
        }
        for (int time = 0; time < row.times; ++time) {
            switch (row.comes) {
            case Comes::tap:
                launch(controller->steps().play(audio));
                break;
            case Comes::stop:
                launch(controller->focus().stopAudio());
                break;
            case Comes::seek:
                launch(controller->steps().seekAbsolute(audio, 20'000ms));
                break;
            }
            settle();
        }
        hold.resolve();
        settle();
        const PreservedPlaybackState shown = controller->states().viewStateFor(audio.key);
        EXPECT_EQ(shown.playerState, row.shown);
        EXPECT_EQ(shown.position, row.position);
        EXPECT_EQ(device().state() == PlayerState::playing, row.shown == PlayerState::playing);
        EXPECT_EQ(ownsPlayback(), row.comes != Comes::stop);
        run(controller->focus().stopAudio());
    }
}

} // namespace
} // namespace orvel::test
