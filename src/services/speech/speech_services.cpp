/*
 * Creates the speech services and the recogniser, and passes their failures on as its own signals.
 */
#include "services/speech/speech_services.h"

#include "platform/speech/speech_devices.h"

namespace orvel {

// createTts() uses the environment and the screen wake service, so both must stay declared before
// _shared.
SpeechServices::SpeechServices(SpeechDevices& devices, ScreenWakeService& screenWake)
    : _environment{devices}, _screenWake(screenWake), _shared(createTts()) {}

SpeechServices::~SpeechServices() = default;

std::unique_ptr<TtsService> SpeechServices::createTts() {
    auto tts = std::make_unique<TtsService>(_environment, _screenWake);
    connect(tts.get(), &TtsService::speechFailed, this, &SpeechServices::speechFailed);
    return tts;
}

SpeechRecognizer& SpeechServices::recognizer() {
    // Created on the first call and connected once; later calls return the same object.
    if (!_recognizer) {
        _recognizer = _environment.devices.createRecognizer();
        connect(_recognizer.get(), &SpeechRecognizer::errorOccurred, this,
                [this](const SpeechRecognitionError& error) {
                    // Errors from other sources are not passed on here.
                    if (error.source == SpeechRecognitionError::Source::microphone) {
                        emit microphoneFailed(error);
                    }
                });
    }
    return *_recognizer;
}

} // namespace orvel
