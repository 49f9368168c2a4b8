/*
 * Checks how playback engines order and merge overlapping commands, when the screen is kept awake,
 * and how a take's file is judged before it is opened. The engine tests stall a scripted player to
 * hold commands in flight, then compare the calls that reached it.
 */
#include "services/playback/take_audio_preflight.h"
#include "support/audio/audio_rig.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <gmock/gmock.h>

namespace orvel {
namespace {

using namespace test;

class Engine : public testing::Test {
protected:
    [[nodiscard]] QString calls() const { return player.calls().join(u' '); }

    // Stays the first member: the engine and player are obtained from it, and it has to outlive
    // the engine.
    AudioRig rig;
    std::unique_ptr<PlaybackAudioEngine> engine = rig.playback().createEngine();
    ScriptedPlayer& player = *rig.devices().player();
    const AudioSource source = AudioSource::file(u"take.m4a"_s);
};

TEST_F(Engine, KeepsTheScreenAwakeWhileAnyEnginePlays) {
    auto other = rig.playback().createEngine();
    await(engine->play(source));
    await(other->play(source));
    await(engine->pause());
    EXPECT_TRUE(rig.isScreenKeptAwake());
    // Destroying the engine that still plays must give up its hold on the screen without a pause
    // or stop.
    other.reset();
    EXPECT_FALSE(rig.isScreenKeptAwake());
}

TEST_F(Engine, FoldsOverlappingPausesAndStops) {
    const auto stall = player.stall();
    launch(engine->pause());
    launch(engine->pause());
    launch(engine->stop());
    launch(engine->release());
    auto lastStop = engine->stop();
    drainEvents();
    // The second pause joins the first, and stop goes out without waiting for it, while release
    // waits for the stop.
    EXPECT_EQ(calls(), u"pause stop"_s);

    stall.resolve();
    await(std::move(lastStop));
    await(engine->pause());
    EXPECT_EQ(calls(), u"pause stop release pause"_s);
}

TEST_F(Engine, DoesNotReleaseAfterAFailedStop) {
    const auto stall = player.stall();
    launch(engine->stop());
    auto release = engine->release();
    stall.reject(PlaybackException(u"stuck"_s));
    EXPECT_THROW(await(std::move(release)), PlaybackException);
    EXPECT_EQ(calls(), u"stop"_s);
}

TEST_F(Engine, NeverFoldsAcrossAStart) {
    launch(engine->stop());
    auto release = engine->release();
    launch(engine->play(source));
    await(std::move(release));
    EXPECT_TRUE(engine->isPlaying());

    launch(engine->pause());
    launch(engine->resume());
    // Joining the first pause here would leave the engine playing, because the resume came after
    // it.
    await(engine->pause());
    EXPECT_TRUE(engine->isPaused());
}

TEST(TakeAudioPreflight, TellsMissingFromIncomplete) {
    const TempProfile profile;
    EXPECT_EQ(preflightTakeAudioPath(profile.supportPath(u"gone.m4a"_s)),
              TakeAudioOpenFailure::missing);
    EXPECT_EQ(preflightTakeAudioPath(makeFile(profile.supportPath(u"empty.m4a"_s), "")),
              TakeAudioOpenFailure::incomplete);
    EXPECT_EQ(preflightTakeAudioPath(makeFile(profile.supportPath(u"take.m4a"_s))), std::nullopt);
}

} // namespace
} // namespace orvel
