/*
 * Plays a long tone and reads a long text aloud, takes the sound server's socket away while both
 * run, and checks that each reports one failure and that nothing stays playing, active or keeping
 * the screen awake. Then it tries to open a microphone and checks the reason given. The order
 * matters: both sounds must be under way before the cut, and the microphone is tried only after
 * it.
 */
#include "platform/speech/speech_devices.h"
#include "services/speech/speech_services.h"
#include "support/audio/audio_rig.h"
#include "support/audio/sound_cards.h"
#include "support/audio/virtual_sound.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

// A program of its own, because it leaves the virtual desktop without sound.
TEST(LosingTheSoundServer, EndsPlaybackAndReadingWithAFailure) {
    ASSERT_TRUE(qEnvironmentVariableIsSet("ORVEL_DESKTOP")) << "Run this with scripts/desktop";
    const QTemporaryDir folder;
    // Nor may the player move on to the computer's own sound card.
    hideSoundCards(folder.path());

    RealAudioRig audio;
    SystemSpeechDevices devices(audio.devices());
    SpeechServices speech(devices, audio.screenWake());
    TtsService& tts = speech.sharedRuntimeInstance();
    const auto player = audio.playback().createEngine();
    QStringList events;
    QObject::connect(player.get(), &AudioPlayer::playerFailed, [&] { events << u"player"_s; });
    QObject::connect(player.get(), &AudioPlayer::playerCompleted, [&] { events << u"end"_s; });
    QObject::connect(&speech, &SpeechServices::speechFailed, [&] { events << u"speech"_s; });

    // Tone and text are both far longer than the test needs, so neither reaches its own end before
    // the cut; an "end" event would fail the comparison below.
    await(player->play(
        AudioSource::file(writeAudioFile(folder.filePath(u"tone.wav"_s), tone(600, 200s)))));
    ASSERT_TRUE(await(tts.initialize({})));
    ASSERT_TRUE(await(tts.speak(u"A long way to go. "_s.repeated(200))));
    ASSERT_TRUE(waitUntil([&] { return tts.nativeStarted(); }));

    QProcess::execute(u"pactl"_s, {u"unload-module"_s, u"module-native-protocol-unix"_s});
    EXPECT_TRUE(waitUntil([&] { return events.size() == 2; }));
    // The two failures may come in either order; sorting puts "player" before "speech".
    events.sort();
    EXPECT_EQ(events, (QStringList{u"player"_s, u"speech"_s}));
    EXPECT_FALSE(player->isPlaying() || tts.isActive() || audio.isScreenKeptAwake());

    // Nothing was refused: there is no sound to record any more.
    const auto microphone = audio.devices().createMicrophone();
    try {
        await(microphone->start(48'000));
        ADD_FAILURE() << "The microphone opened without a sound server";
    } catch (const MicrophoneException& error) {
        EXPECT_NE(error.reason(), MicrophoneException::Reason::notPermitted);
    }
}

} // namespace
} // namespace orvel
