#include "platform/audio/audio_player.h"
#include "support/audio/audio_rig.h"
#include "support/audio/sound.h"
#include "support/audio/sound_cards.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Off the virtual desktop there is no sound server. With an empty sound-card set-up the player
// cannot fall back on the computer's own card either: there is no sound device at all.

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

TEST(PlayingWithoutASoundDevice, FailsAtOnceAndCanBeTriedAgain) {
    ASSERT_FALSE(qEnvironmentVariableIsSet("ORVEL_DESKTOP")) << "Run this off the desktop";
    const QTemporaryDir folder;
    hideSoundCards(folder.path());

    RealAudioRig audio;
    const auto engine = audio.playback().createEngine();
    QList<PlayerState> states;
    int failures = 0;
    QObject::connect(engine.get(), &AudioPlayer::playerStateChanged,
                     [&](PlayerState state) { states << state; });
    QObject::connect(engine.get(), &AudioPlayer::playerFailed, [&] { ++failures; });
    const auto source =
        AudioSource::file(writeAudioFile(folder.filePath(u"tone.m4a"_s), tone(600, 2s)));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        try {
            await(engine->play(source));
            ADD_FAILURE() << "Played into nothing";
        } catch (const PlaybackException& error) {
            EXPECT_STREQ(error.what(), "No sound device could be opened");
        }
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(engine->state(), PlayerState::stopped);
        EXPECT_FALSE(audio.isScreenKeptAwake());
    }
    // A paused start opens the device too, so that it fails where it was asked for.
    EXPECT_THROW(await(engine->setSource(source)), PlaybackException);
    await(engine->release());
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace orvel
