#include "platform/speech/speech_devices.h"
#include "services/speech/speech_services.h"
#include "services/speech/voice_typing.h"
#include "support/audio/audio_rig.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

// Off the virtual desktop there is no sound server, and so neither speakers nor a microphone.

namespace orvel {
namespace {

class SpeechWithoutSound : public testing::Test {
protected:
    test::RealAudioRig audio;
    SystemSpeechDevices devices{audio.devices()};
    SpeechServices speech{devices, audio.screenWake()};
    int failures = 0;
};

TEST_F(SpeechWithoutSound, ReadingFailsOpenlyAndCanBeTriedAgain) {
    QObject::connect(&speech, &SpeechServices::speechFailed, [&] { ++failures; });
    TtsService& tts = speech.sharedRuntimeInstance();
    ASSERT_TRUE(test::await(tts.initialize({})));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        test::await(tts.speak(u"Hello."_s));
        ASSERT_TRUE(test::waitUntil([&] { return failures == attempt; }));
        EXPECT_FALSE(tts.isActive() || audio.isScreenKeptAwake());
    }
}

#ifdef ORVEL_HAS_POCKETSPHINX

TEST_F(SpeechWithoutSound, DictationFailsOpenly) {
    std::optional<MicrophoneException::Reason> reason;
    QObject::connect(&speech, &SpeechServices::microphoneFailed,
                     [&](const SpeechRecognitionError& error) {
                         ++failures;
                         reason = error.microphone;
                     });
    VoiceTyping typing(speech);
    ASSERT_TRUE(test::waitUntil([&] { return typing.isAvailable(u"en"_s); }));
    typing.start({}, u"en"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !typing.isListening(); }));
    EXPECT_EQ(failures, 1);
    // No permission was asked or refused: the user is told there is no microphone to use.
    EXPECT_EQ(reason, MicrophoneException::Reason::noDevice);
}

#endif

} // namespace
} // namespace orvel
