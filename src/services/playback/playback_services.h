#pragma once

#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_coordinator.h"
#include "utils/task.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AudioDevices;
class ScreenWakeService;

/// What anything that plays is given: the application's one coordinator, and engines of its own.
class PlaybackServices {
public:
    /// The length of the sound in a file, counted from what it holds whatever its header declares;
    /// none when it holds no sound. Ends by `Cancelled` once `owner` goes.
    using SoundLength = std::function<QCoro::Task<std::optional<std::chrono::milliseconds>>(
        QString path, QObject* owner)>;

    /// Without `soundLength`, a take whose header and stored length disagree shows its stored
    /// length.
    PlaybackServices(AudioDevices& devices, ScreenWakeService& screenWake,
                     SoundLength soundLength = {});

    [[nodiscard]] PlaybackCoordinator& coordinator() { return _coordinator; }
    /// An engine costs next to nothing until it plays.
    [[nodiscard]] std::unique_ptr<PlaybackAudioEngine> createEngine() const;
    [[nodiscard]] const SoundLength& soundLength() const { return _soundLength; }

private:
    AudioDevices& _devices;
    ScreenWakeService& _screenWake;
    PlaybackCoordinator _coordinator;
    SoundLength _soundLength;
};

} // namespace orvel
