#include "services/understand/key_term_audio.h"

#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_coordinator.h"
#include "support/audio/audio_rig.h"
#include "support/audio/scripted_player.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

const QString graceAudio = u"https://media.example/terms/grace.mp3"_s;
const QString graceOwner = u"understand:keyTerm:"_s + graceAudio;

class KeyTermAudioTest : public testing::Test {
protected:
    KeyTermAudioTest() { player().setDuration(10s); }

    [[nodiscard]] test::ScriptedPlayer& player() {
        return static_cast<test::ScriptedPlayer&>(*rig.devices().player());
    }
    [[nodiscard]] PlaybackCoordinator& coordinator() { return rig.playback().coordinator(); }
    /// Lets what the player told, and what that set off, run out.
    static void settle() {
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
        }
    }

    test::AudioRig rig;
    bool playable = true;
    KeyTermAudio audio{
        coordinator(),
        {.engine = rig.playback().createEngine(),
         .audioSource = [this](const QString& address) -> std::optional<AudioSource> {
             return playable ? std::optional(AudioSource::url(address)) : std::nullopt;
         },
         .playbackRate = [] { return 1.25; }}};
};

// The term plays under its own owner id, at the app-wide speed, and pauses when another player
// takes over.
TEST_F(KeyTermAudioTest, PlaysUnderTheTermsOwnerUntilAnotherPlayerTakesOver) {
    audio.showTerm(graceAudio, graceOwner);
    audio.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return audio.state() == PlayerState::playing; }));
    EXPECT_EQ(coordinator().activeOwnerId(), graceOwner);
    EXPECT_EQ(player().rate(), 1.25);

    coordinator().activate(u"understand:shared:1"_s);
    EXPECT_TRUE(test::waitUntil([&] { return audio.state() == PlayerState::paused; }));
    EXPECT_EQ(coordinator().activeOwnerId(), u"understand:shared:1"_s);
}

// A stream may take a while to start: a player that takes over meanwhile is heard alone.
TEST_F(KeyTermAudioTest, AnotherPlayerThatTakesOverWhileTheTermStartsIsHeardAlone) {
    audio.showTerm(graceAudio, graceOwner);
    const Promise<> slowStream = player().stall();
    audio.togglePlay();
    coordinator().activate(u"understand:shared:1"_s);
    slowStream.resolve();
    ASSERT_TRUE(test::waitUntil([&] { return player().calls().contains(u"play"_s); }));
    EXPECT_TRUE(test::waitUntil([&] { return audio.state() == PlayerState::paused; }))
        << player().calls().join(u' ').toStdString();
    EXPECT_EQ(player().state(), PlayerState::paused);
    EXPECT_EQ(coordinator().activeOwnerId(), u"understand:shared:1"_s);
}

// A start still under way as the page turns ends there: a recording that plays is not heard on
// the next page, and one that cannot play is not read aloud in the next term's place.
TEST_F(KeyTermAudioTest, AStartLeftBehindByAPageChangeEndsThere) {
    int failures = 0;
    QObject::connect(&audio, &KeyTermAudio::startFailed, [&failures] { ++failures; });
    for (const bool canPlay : {true, false}) {
        SCOPED_TRACE(canPlay ? "playable" : "unplayable");
        playable = canPlay;
        audio.showTerm(graceAudio, graceOwner);
        const Promise<> slowEngine = player().stall();
        audio.togglePlay();
        QCoro::Task<> leaving = audio.leavePage();
        slowEngine.resolve();
        test::await(std::move(leaving));
        audio.showTerm(u"faith.mp3"_s, u"understand:keyTerm:faith.mp3"_s);
        test::drainEvents();
        const std::string calls = player().calls().join(u' ').toStdString();
        EXPECT_EQ(audio.state(), PlayerState::stopped) << calls;
        EXPECT_FALSE(player().calls().contains(u"play"_s)) << calls;
        EXPECT_FALSE(coordinator().activeOwnerId());
        EXPECT_EQ(failures, 0);
        EXPECT_FALSE(audio.failed());
    }
}

// A stream may take a minute to fail. By then the user may have paused the term, or another
// player may have taken over: the failure then reads nothing aloud in its place.
TEST_F(KeyTermAudioTest, AStreamThatFailsOnceNoLongerWantedIsNotReadAloud) {
    int failures = 0;
    QObject::connect(&audio, &KeyTermAudio::startFailed, [&failures] { ++failures; });
    audio.showTerm(graceAudio, graceOwner);
    for (const bool anotherPlayer : {false, true}) {
        SCOPED_TRACE(anotherPlayer ? "another player took over" : "paused");
        Promise<> opening = player().holdOpening();
        audio.togglePlay();
        ASSERT_TRUE(test::waitUntil([&] { return audio.state() == PlayerState::playing; }));
        if (anotherPlayer) {
            coordinator().activate(u"understand:shared:1"_s);
        } else {
            audio.togglePlay();
        }
        ASSERT_TRUE(test::waitUntil([&] { return audio.state() == PlayerState::paused; }));
        opening.reject(PlaybackException(u"The stream never answered"_s));
        settle();
        EXPECT_EQ(failures, 0);
        EXPECT_FALSE(audio.failed());
        EXPECT_EQ(audio.state(), PlayerState::paused);
    }
    // Still waited for when it fails, the term is read aloud instead.
    Promise<> opening = player().holdOpening();
    audio.togglePlay();
    opening.reject(PlaybackException(u"The stream never answered"_s));
    EXPECT_TRUE(test::waitUntil([&] { return failures == 1; }));
}

// A recording that cannot play gives playback up and says so, until the page turns.
TEST_F(KeyTermAudioTest, ARecordingThatCannotPlayIsGivenUpUntilThePageTurns) {
    playable = false;
    int failures = 0;
    QObject::connect(&audio, &KeyTermAudio::startFailed, [&failures] { ++failures; });
    audio.showTerm(graceAudio, graceOwner);
    audio.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return failures == 1; }));
    EXPECT_TRUE(audio.failed());
    EXPECT_EQ(audio.state(), PlayerState::stopped);
    EXPECT_FALSE(coordinator().activeOwnerId());

    test::await(audio.leavePage());
    EXPECT_FALSE(audio.failed());
}

} // namespace
} // namespace orvel
