#pragma once

#include "platform/audio/audio_devices.h"
#include "platform/audio/microphone.h"
#include "support/audio/scripted_player.h"
#include "support/audio/sound.h"

#include <QPointer>

namespace orvel::test {

class ScriptedAudioDevices;

/// A microphone that hears what a test says, as fast as it is said.
class ScriptedMicrophone final : public Microphone {
public:
    explicit ScriptedMicrophone(const ScriptedAudioDevices& devices) : _devices(devices) {}

    [[nodiscard]] bool isRunning() const { return _running; }
    [[nodiscard]] int sampleRate() const { return _sampleRate; }

    /// Delivers the samples as they are before it returns; nothing unless it is running.
    void speak(const Sound& sound);
    /// As if it were unplugged.
    void fail();

    [[nodiscard]] QCoro::Task<> start(int sampleRate) override;
    [[nodiscard]] QCoro::Task<> stop() override;

private:
    const ScriptedAudioDevices& _devices;
    bool _running = false;
    int _sampleRate = 0;
};

/// Hands out scripted players and microphones, and keeps track of them.
class ScriptedAudioDevices final : public AudioDevices {
public:
    /// The one that is running, else the newest that is alive, else null.
    [[nodiscard]] ScriptedMicrophone* microphone() const;
    /// The one that is playing, else one that is paused, else the newest that is alive, else null.
    [[nodiscard]] ScriptedPlayer* player() const;
    /// Those that are alive, oldest first.
    [[nodiscard]] QList<ScriptedPlayer*> players() const;

    /// Every start fails from now on; with none, they succeed again.
    void refuseMicrophone(std::optional<MicrophoneException::Reason> reason) { _refusal = reason; }
    [[nodiscard]] std::optional<MicrophoneException::Reason> refusal() const { return _refusal; }

    [[nodiscard]] std::unique_ptr<AudioPlayer> createPlayer() override;
    [[nodiscard]] std::unique_ptr<Microphone> createMicrophone() override;

private:
    QList<QPointer<AudioPlayer>> _players;
    QList<QPointer<Microphone>> _microphones;
    std::optional<MicrophoneException::Reason> _refusal;
};

} // namespace orvel::test
