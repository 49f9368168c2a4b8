/*
 * Makes the speech engine and the recogniser; which recogniser it makes is settled at compile time
 * by one macro.
 */
#include "platform/speech/speech_devices.h"

#include "platform/speech/espeak_engine.h"

#ifdef ORVEL_HAS_POCKETSPHINX
#include "platform/audio/audio_devices.h"
#include "platform/audio/microphone.h"
#include "platform/speech/sphinx_recognizer.h"
#else
#include "platform/speech/absent_recognizer.h"
#endif

namespace orvel {

std::unique_ptr<SpeechEngine> SystemSpeechDevices::createEngine() {
    return std::make_unique<EspeakEngine>();
}

std::unique_ptr<SpeechRecognizer> SystemSpeechDevices::createRecognizer() {
#ifdef ORVEL_HAS_POCKETSPHINX
    // The recogniser becomes the owner of the microphone made here.
    return std::make_unique<SphinxRecognizer>(_audio.createMicrophone());
#else
    return std::make_unique<AbsentRecognizer>();
#endif
}

} // namespace orvel
