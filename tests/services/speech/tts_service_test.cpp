/*
 * Drives the text-to-speech service against a scripted engine that can refuse, throw, stall or
 * start late, and checks what the service then reports: readiness, state, place in the text and
 * the screen wake lock. Calls that reach the engine are recorded in the script, while the tests
 * emit the engine's own signals by hand. The service must be initialized before it can speak, and
 * speaking counts as begun only once the engine says that it started. The last tests put the start
 * watchdog and the spoken prompt on top of the same service.
 */
#include "services/speech/tts_service.h"

#include "services/speech/spoken_prompt.h"
#include "services/speech/tts_start_watchdog.h"
#include "services/system/screen_wake_service.h"
#include "support/platform/scripted_desktop.h"
#include "support/speech/scripted_speech_devices.h"
#include "support/waiting.h"
#include "utils/async.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::timeUntilCalled;
using test::waitUntil;

// Sentence 0 starts at offset 0, sentence 1 at 10 and sentence 2 at 32. The "3:16" is there for
// the normalizing of references.
const QString story = u"One fish. Two red fish at 3:16. The end."_s;

class TtsServiceTest : public testing::Test {
protected:
    // Returns only after the engine has reported its start, so that a test can move the voice
    // through the text at once. It may be called again on a service that is already initialized.
    void startStory() {
        ASSERT_TRUE(await(tts.initialize({})));
        ASSERT_TRUE(await(tts.speak(story)));
        ASSERT_TRUE(waitUntil([&] { return tts.nativeStarted(); }));
    }

    // The order of these members matters: the service is built from the environment and the wake
    // service, which are built from the devices and the wake lock, so it has to come last and be
    // destroyed first. Tests change the environment's bounds after the service is built and rely
    // on it seeing them.
    test::ScriptedSpeechDevices devices;
    test::SpeechScript& script = devices.speech;
    test::ScriptedWakeLock wakeLock;
    ScreenWakeService screenWake{wakeLock};
    TtsEnvironment environment{devices};
    TtsService tts{environment, screenWake};
};

TEST_F(TtsServiceTest, BindsOneEngineAtFirstUseAndSaysNothingBefore) {
    EXPECT_FALSE(await(tts.speak(story)));
    EXPECT_EQ(devices.enginesCreated, 0);
    // With no list of voices loaded yet, no locale is ruled out; the same question is answered
    // with false once the list is there.
    EXPECT_TRUE(tts.hasVoiceForLocale(u"lo-LA"_s));

    // Both calls are under way together and must share one engine. The later locale wins, and
    // "fr_ca" is kept as "fr-CA" while the fr-FR voice still serves it.
    auto first = tts.initialize({});
    auto second = tts.initialize(u"fr_ca"_s);
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_TRUE(await(std::move(second)));
    EXPECT_EQ(devices.enginesCreated, 1);
    EXPECT_EQ(tts.locale(), u"fr-CA"_s);
    EXPECT_EQ(tts.voices(), (QList<TtsVoice>{{u"test.Chloe"_s, u"fr-FR"_s}}));
    EXPECT_FALSE(tts.hasVoiceForLocale(u"lo-LA"_s));
}

TEST_F(TtsServiceTest, ReadinessFollowsTheEnginesAnswers) {
    // An empty list of voices means that the engine can't speak, whereas an absent list, below,
    // leaves the service ready and willing to try any locale.
    script.voices = QList<EngineVoice>();
    EXPECT_FALSE(await(tts.initialize({})));

    script.voices.reset();
    script.throwing = {u"setVolume"_s};
    EXPECT_FALSE(await(tts.initialize({})));
    EXPECT_TRUE(devices.engine.isNull());

    script.throwing = {};
    TtsService withoutList(environment, screenWake);
    EXPECT_TRUE(await(withoutList.initialize({})));
    EXPECT_TRUE(withoutList.canSpeak(u"lo-LA"_s));

    // An engine that never answers must not hold up the start for ever: after the 30 ms bound the
    // service gives up and is not ready.
    script.stalling = {u"getVoices"_s};
    environment.channelBound = 30ms;
    EXPECT_FALSE(await(tts.initialize({})));
}

TEST_F(TtsServiceTest, FallsBackWithinALanguageAndIsSilentWithoutOne) {
    script.refusedLocales = {u"fr-CA"_s};
    ASSERT_TRUE(await(tts.initialize(u"fr-CA"_s)));
    EXPECT_EQ(tts.locale(), u"fr-FR"_s);

    await(tts.setVoiceNamed(u"test.Chloe"_s));
    ASSERT_TRUE(tts.selectedVoice());
    // No voice speaks this language, so the French voice chosen before must not stay selected, and
    // speaking fails rather than reading the text in a wrong voice.
    await(tts.setLocale(u"ha-NG"_s));
    EXPECT_FALSE(tts.selectedVoice());
    EXPECT_TRUE(tts.voices().isEmpty());
    EXPECT_FALSE(await(tts.speak(story)));
}

TEST_F(TtsServiceTest, TracksSentencesFromTheMiddleOfAText) {
    startStory();
    await(tts.speak(story, {.fromSentence = 1, .normalizeReferences = true}));
    EXPECT_EQ(script.spoken.last(), u"Two red fish at 3 16. The end."_s);
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_TRUE(wakeLock.isEnabled());

    // The engine counts from the start of the tail it was given, where "end" is at 26. The service
    // adds the 10 characters of the skipped sentence and reports 36, the place in the whole story.
    devices.engine->reach(u"end"_s);
    EXPECT_EQ(tts.currentSentenceIndex(), 2);
    EXPECT_EQ(tts.progressOffset(), story.indexOf(u"end"));

    emit devices.engine->completed();
    EXPECT_FALSE(tts.isActive());
    EXPECT_EQ(tts.currentSentenceIndex(), -1);
    EXPECT_FALSE(wakeLock.isEnabled());
}

// With no word reported, the place moves on by the clock. The first report, here of "One" at
// offset 0, ends the guessing, so the offset must still be 0 after the half second that this wait
// takes when it passes.
TEST_F(TtsServiceTest, GuessesByTheClockOnlyWhileTheEngineReportsNothing) {
    startStory();
    ASSERT_TRUE(waitUntil([&] { return tts.currentSentenceIndex() >= 1; }));
    devices.engine->reach(u"One"_s);
    EXPECT_FALSE(waitUntil([&] { return tts.progressOffset() != 0; }, 500ms));
}

TEST_F(TtsServiceTest, ResumesAtTheWordOrAfterNewSettingsAtItsSentence) {
    startStory();
    devices.engine->reach(u"red"_s);
    await(tts.pause());
    EXPECT_TRUE(tts.canResumePausedUtterance(story));
    await(tts.resumeTracked(story));
    EXPECT_TRUE(script.spoken.last().startsWith(u"red fish"));

    await(tts.pause());
    // A new rate makes the word's place unusable, so the voice goes back to the start of the
    // sentence, "Two red", where it would otherwise have gone on from "red fish".
    await(tts.setSpeechRate(2));
    EXPECT_FALSE(tts.canResumePausedUtterance(story));
    await(tts.resume(story));
    EXPECT_TRUE(script.spoken.last().startsWith(u"Two red"));
    EXPECT_TRUE(tts.isPlaying());
}

TEST_F(TtsServiceTest, APauseThatTheEngineFailsSilencesTheVoiceAndShowsPaused) {
    // The engine throws on the pause, or answered another call too late while it talked.
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late);
        startStory();
        devices.engine->reach(u"red"_s);
        // This case comes last because its 30 ms bound stays in force afterwards. The stalled call
        // makes the service not ready while the voice is still talking, and the pause must reach
        // the engine all the same.
        if (late) {
            environment.channelBound = 30ms;
            script.stalling = {u"setSpeechRate"_s};
            await(tts.setSpeechRate(1.25));
            ASSERT_FALSE(tts.isReady());
            script.stalling.clear();
        }
        script.throwing = {u"pause"_s};
        script.calls.clear();
        await(tts.pause());
        EXPECT_EQ(tts.state(), TtsState::paused);
        EXPECT_TRUE(script.calls.contains(u"stop")) << "the voice was left talking";
        EXPECT_FALSE(wakeLock.isEnabled());
        script.throwing.clear();
        if (!late) {
            await(tts.resumeTracked(story));
            EXPECT_TRUE(tts.isPlaying());
            EXPECT_TRUE(script.spoken.last().startsWith(u"red fish"));
            await(tts.stop());
        }
    }
}

TEST_F(TtsServiceTest, AStopThatIsStillUnderWayDoesNotEndTheNextUtterance) {
    startStory();
    // The task runs as far as its first wait before it is awaited, so the stop is already under
    // way when the next text is spoken.
    auto stopping = tts.stop();
    EXPECT_TRUE(await(tts.speak(u"Next."_s)));
    await(std::move(stopping));
    test::drainEvents();
    EXPECT_TRUE(tts.isPlaying());

    // Here the order is turned round: a stop overtakes an utterance still being prepared, so
    // "Never." must not reach the engine.
    auto speaking = tts.speak(u"Never."_s);
    await(tts.stop());
    EXPECT_FALSE(await(std::move(speaking)));
    EXPECT_EQ(script.spoken.last(), u"Next."_s);
    EXPECT_FALSE(tts.isActive());
}

TEST_F(TtsServiceTest, AnEngineThatStartsTooLateIsFollowedAfterAllUnlessStopped) {
    ASSERT_TRUE(await(tts.initialize({})));
    environment.speakChannelBound = 30ms;
    script.startsByItself = false;
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        script.stalling = {u"speak"_s};
        script.calls.clear();
        // The engine doesn't answer within the bound, so speaking counts as failed and the text is
        // dropped, but the service keeps waiting in case the start is reported after all.
        EXPECT_FALSE(await(tts.speak(story)));
        EXPECT_FALSE(tts.isReady());
        EXPECT_EQ(tts.currentText(), QString());
        ASSERT_TRUE(tts.awaitsStart());
        script.stalling.clear();
        if (stopped) {
            await(tts.stop());
            EXPECT_FALSE(tts.awaitsStart());
            EXPECT_TRUE(script.calls.contains(u"stop")) << "the engine was left to talk";
        }

        // A late start proves that the engine works, so readiness returns in both cases. Only
        // without a stop in between is the story taken up again as playing.
        emit devices.engine->started();
        test::drainEvents();
        EXPECT_TRUE(tts.isReady());
        EXPECT_EQ(tts.isPlaying(), !stopped);
        EXPECT_EQ(tts.currentText(), stopped ? QString() : story);
        await(tts.stop());
    }
}

TEST_F(TtsServiceTest, AVoiceThatBeginsAfterAPauseOrStopIsSilencedAndLeavesTheStateAlone) {
    ASSERT_TRUE(await(tts.initialize({})));
    script.startsByItself = false;
    struct Case {
        TtsSpeakOptions from;
        bool stops;
        TtsState left;
    };
    // Spoken from its middle, nothing plays until the engine begins, so a pause leaves it stopped.
    const QList<Case> cases = {{{}, false, TtsState::paused},
                               {{}, true, TtsState::stopped},
                               {{.fromSentence = 1}, false, TtsState::stopped},
                               {{.fromSentence = 1}, true, TtsState::stopped}};
    for (const auto& [from, stops, left] : cases) {
        SCOPED_TRACE(testing::Message() << from.fromSentence.value_or(0) << stops);
        ASSERT_TRUE(await(tts.speak(story, from)));
        await(stops ? tts.stop() : tts.pause());
        // Cleared after the pause or stop itself, so that the "stop" found below can only be the
        // answer to the late start.
        script.calls.clear();
        emit devices.engine->started();
        test::drainEvents();
        EXPECT_EQ(tts.state(), left);
        EXPECT_FALSE(tts.nativeStarted());
        EXPECT_FALSE(wakeLock.isEnabled());
        EXPECT_TRUE(waitUntil([&] { return script.calls.contains(u"stop"); }));
    }

    // What was paused can still go on from where it was.
    ASSERT_TRUE(await(tts.speak(story)));
    await(tts.pause());
    emit devices.engine->started();
    test::drainEvents();
    await(tts.resumeTracked(story));
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_TRUE(script.spoken.last().startsWith(u"One fish"));
    // This start belongs to the resumed utterance, so it is accepted where the one after the pause
    // was not.
    emit devices.engine->started();
    EXPECT_TRUE(tts.nativeStarted());
}

TEST_F(TtsServiceTest, AVoiceThatBeginsWhileAStopWaitsIsStoppedAgain) {
    ASSERT_TRUE(await(tts.initialize({})));
    script.startsByItself = false;
    script.quietWhenIdle = true;
    // The stop finds nothing to cancel, and the voice begins while it waits for an answer.
    for (const bool speaksNext : {false, true}) {
        SCOPED_TRACE(speaksNext);
        ASSERT_TRUE(await(tts.speak(story)));
        script.calls.clear();
        auto next = speaksNext ? std::optional(tts.speak(u"Next."_s)) : std::nullopt;
        // When another text follows, speaking it sends the stop itself, so a finished task stands
        // in for the separate one.
        auto stopping = speaksNext ? readyTask() : tts.stop();
        ASSERT_TRUE(waitUntil([&] { return script.calls.contains(u"stop"); }));
        emit devices.engine->started();
        await(std::move(stopping));
        EXPECT_TRUE(!next || await(std::move(*next)));
        test::drainEvents();

        // One stop comes from the request and one from the voice that began meanwhile. With a
        // single stop the old text would go on talking.
        EXPECT_EQ(script.calls.count(u"stop"_s), 2);
        EXPECT_EQ(tts.state(), speaksNext ? TtsState::playing : TtsState::stopped);
        EXPECT_EQ(tts.currentText(), speaksNext ? u"Next."_s : story);
        // The start that was reported belonged to the old text, so "Next." is playing but has not
        // yet been heard to begin.
        EXPECT_FALSE(tts.nativeStarted());
        EXPECT_EQ(wakeLock.isEnabled(), speaksNext);
        await(tts.stop());
    }
}

TEST_F(TtsServiceTest, AVoiceThatBeginsWhileAPauseWaitsIsSilencedAndGoesOnFromItsPlace) {
    ASSERT_TRUE(await(tts.initialize({})));
    script.startsByItself = false;
    ASSERT_TRUE(await(tts.speak(story)));
    // The engine had nothing to pause yet, and begins before it answers the pause.
    script.stalling = {u"pause"_s};
    script.calls.clear();
    auto pausing = tts.pause();
    ASSERT_TRUE(waitUntil([&] { return script.calls.contains(u"pause"); }));
    emit devices.engine->started();
    // Cleared before the held answer is released, so that later calls to the engine are not held
    // as well.
    script.stalling.clear();
    devices.engine->answerStalled();
    await(std::move(pausing));
    test::drainEvents();

    EXPECT_EQ(tts.state(), TtsState::paused);
    EXPECT_FALSE(tts.nativeStarted());
    EXPECT_FALSE(wakeLock.isEnabled());
    EXPECT_TRUE(waitUntil([&] { return script.calls.contains(u"stop"); }));
    await(tts.resumeTracked(story));
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_TRUE(script.spoken.last().startsWith(u"One fish"));
}

TEST_F(TtsServiceTest, TwoRefusalsBringAFreshKickedEngineWithTheSameVoice) {
    ASSERT_TRUE(await(tts.initialize({})));
    await(tts.setVoiceNamed(u"test.Brian"_s));
    script.speakResult = SpeakResult::refused;
    EXPECT_FALSE(await(tts.speak(story)));
    // Cleared between the refusals, so that the stops counted below are those from the second
    // refusal onwards.
    script.calls.clear();
    EXPECT_FALSE(await(tts.speak(story)));

    // Giving the fresh engine the chosen voice is the last call expected, so it marks the end of
    // the replacement.
    ASSERT_TRUE(waitUntil([&] { return script.calls.last() == u"setVoice test.Brian"; }));
    EXPECT_EQ(devices.enginesCreated, 2);
    EXPECT_EQ(script.calls.count(u"stop"), 1 + 3);
    EXPECT_FALSE(environment.kickEngine);
}

TEST_F(TtsServiceTest, AResetWhoseFreshEngineFailsSaysThatNoVoiceIsLeft) {
    ASSERT_TRUE(await(tts.initialize({})));
    int voiceNews = 0;
    QObject::connect(&tts, &TtsService::voicesChanged, [&] { ++voiceNews; });
    script.throwing = {u"setVolume"_s};
    EXPECT_FALSE(await(tts.reset()));
    EXPECT_FALSE(tts.isReady());
    // Listeners have to hear that the voices are gone even though the reset failed, and hear it
    // once.
    EXPECT_EQ(voiceNews, 1);
}

TEST_F(TtsServiceTest, AResetSaysThatItIsReadyOnlyOnceTheFreshEngineHasTheVoice) {
    ASSERT_TRUE(await(tts.initialize({})));
    await(tts.setVoiceNamed(u"test.Brian"_s));
    QList<bool> voiceSetWhenReady;
    QObject::connect(&tts, &TtsService::voicesChanged, [&] {
        if (tts.isReady()) {
            voiceSetWhenReady.append(script.calls.contains(u"setVoice test.Brian"_s));
        }
    });
    // Forgets the voice set before the reset; otherwise the listener would find that older call
    // and the test would pass too early. The single `true` expected also rules out a second report
    // of readiness.
    script.calls.clear();
    EXPECT_TRUE(await(tts.reset()));
    EXPECT_EQ(voiceSetWhenReady, QList<bool>{true});
    EXPECT_TRUE(tts.isReady());
}

TEST_F(TtsServiceTest, OnlyAServiceFailureEndsReadiness) {
    startStory();
    // This error ends the utterance but not readiness. Its text contains "-4" as well, so a plain
    // search for that code would confuse it with the next one.
    emit devices.engine->failed(u"error -42"_s);
    EXPECT_TRUE(tts.isReady() && !tts.isActive());
    emit devices.engine->failed(u"Error from engine - -4"_s);
    EXPECT_FALSE(tts.isReady());
}

TEST_F(TtsServiceTest, StopsAnEngineThatOnceAnsweredTooLate) {
    // The engine kept talking through a pause that it never answered.
    startStory();
    environment.channelBound = 30ms;
    script.stalling = {u"pause"_s};
    await(tts.pause());
    ASSERT_FALSE(tts.isReady());
    ASSERT_TRUE(tts.isActive());

    script.stalling.clear();
    script.calls.clear();
    // The service is not ready but still active, so the stop must go to the engine regardless of
    // readiness.
    await(tts.stop());
    EXPECT_TRUE(script.calls.contains(u"stop"));
    EXPECT_FALSE(tts.isActive());
}

TEST_F(TtsServiceTest, WatchdogBarksOnlyAtAnEngineThatNeverStarts) {
    int aborts = 0;
    TtsStartWatchdog watchdog(tts, 1ms);
    watchdog.begin([&] { ++aborts; });
    ASSERT_TRUE(waitUntil([&] { return aborts == 1; }));

    // The engine has already started when the watchdog is armed again, so it disarms without a
    // second abort.
    startStory();
    watchdog.begin([&] { ++aborts; });
    ASSERT_TRUE(waitUntil([&] { return !watchdog.armed(); }));
    EXPECT_EQ(aborts, 1);
}

// Nothing is spoken, so the watchdog is bound to bark. The three rounds check that re-arming it
// doesn't shorten the limit, and take at least three seconds in all.
TEST_F(TtsServiceTest, WatchdogNeverBarksBeforeItsTime) {
    constexpr auto limit = 1000ms;
    TtsStartWatchdog watchdog(tts, limit);
    for (int round = 0; round < 3; ++round) {
        const auto abortedAfter =
            timeUntilCalled([&](std::function<void()> abort) { watchdog.begin(std::move(abort)); });
        ASSERT_TRUE(abortedAfter);
        EXPECT_GE(*abortedAfter, limit) << "round " << round;
    }
}

TEST_F(TtsServiceTest, APromptUsesThePreferencesAndYieldsToOtherPlayers) {
    PlaybackCoordinator coordinator;
    SpokenPrompt prompt(tts, coordinator, u"banner"_s);
    prompt.speak(story, {u"en"_s, u"test.Brian"_s, 2});
    ASSERT_TRUE(waitUntil([&] { return prompt.isOurSpeech(); }));
    EXPECT_TRUE(script.calls.contains(u"setVoice test.Brian"));
    // The preferred rate of 2 is not passed on as it is: the engine receives 0.65.
    EXPECT_TRUE(script.calls.contains(u"setSpeechRate 0.65"));
    coordinator.activate(u"take"_s);
    EXPECT_TRUE(waitUntil([&] { return !tts.isActive(); }));

    // No voice speaks this language, so the prompt ends without a word and leaves no player
    // active; the count of spoken texts stays at the one from before.
    prompt.speak(story, {u"ha"_s});
    EXPECT_TRUE(waitUntil([&] { return !coordinator.activeOwnerId(); }));
    EXPECT_EQ(script.spoken.size(), 1);
}

} // namespace
} // namespace orvel
