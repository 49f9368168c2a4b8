#pragma once

#include <memory>

namespace orvel {

class AudioDevices;
class SpeechEngine;
class SpeechRecognizer;

/// Makes speech engines and recognisers. Neither loads anything until it is used.
class SpeechDevices {
public:
    virtual ~SpeechDevices() = default;

    [[nodiscard]] virtual std::unique_ptr<SpeechEngine> createEngine() = 0;
    [[nodiscard]] virtual std::unique_ptr<SpeechRecognizer> createRecognizer() = 0;
};

/// eSpeak NG, and PocketSphinx where the program was built with it.
class SystemSpeechDevices final : public SpeechDevices {
public:
    explicit SystemSpeechDevices(AudioDevices& audio) : _audio(audio) {}

    [[nodiscard]] std::unique_ptr<SpeechEngine> createEngine() override;
    [[nodiscard]] std::unique_ptr<SpeechRecognizer> createRecognizer() override;

private:
    [[maybe_unused]] AudioDevices& _audio;
};

} // namespace orvel
