#pragma once

#include "platform/speech/speech_recognizer.h"
#include "services/speech/tts_service.h"

namespace orvel {

/// What anything that speaks or listens is given. Nothing is loaded before its first use.
class SpeechServices final : public QObject {
    Q_OBJECT

public:
    SpeechServices(SpeechDevices& devices, ScreenWakeService& screenWake);
    ~SpeechServices() override;

    /// The speech service that nearly all views share.
    [[nodiscard]] TtsService& sharedRuntimeInstance() { return *_shared; }
    /// One for a screen's own use.
    [[nodiscard]] std::unique_ptr<TtsService> createTts();
    /// The application's one recogniser. Text fields use it through `VoiceTyping`.
    [[nodiscard]] SpeechRecognizer& recognizer();
    [[nodiscard]] ScreenWakeService& screenWake() const { return _screenWake; }

signals:
    /// Any of the speech services could not be heard.
    void speechFailed();
    /// Dictation could not use the microphone.
    void microphoneFailed(const orvel::SpeechRecognitionError& error);

private:
    TtsEnvironment _environment;
    ScreenWakeService& _screenWake;
    std::unique_ptr<TtsService> _shared;
    std::unique_ptr<SpeechRecognizer> _recognizer;
};

} // namespace orvel
