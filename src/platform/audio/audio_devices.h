#pragma once

#include <memory>

namespace orvel {

class AudioPlayer;
class Microphone;

/// Makes players and microphones. Neither takes anything from the system until it is started.
class AudioDevices {
public:
    virtual ~AudioDevices() = default;

    [[nodiscard]] virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
    [[nodiscard]] virtual std::unique_ptr<Microphone> createMicrophone() = 0;
};

/// The computer's default speakers and microphone.
class SystemAudioDevices final : public AudioDevices {
public:
    [[nodiscard]] std::unique_ptr<AudioPlayer> createPlayer() override;
    [[nodiscard]] std::unique_ptr<Microphone> createMicrophone() override;
};

} // namespace orvel
