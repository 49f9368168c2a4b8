/*
 * Stands in for the computer's microphone and players, so that a test can find and drive the
 * device that the application itself created. The caller owns each device, while the factory keeps
 * only guarded pointers in order of creation. The lookups filter out destroyed devices first, then
 * prefer one in use over the newest.
 */
#include "support/audio/scripted_audio_devices.h"

#include "utils/async.h"
#include "utils/literals.h"

namespace orvel::test {
namespace {

/// Not a divisor of 100 ms, as no real device's is bound to be.
constexpr qsizetype samplesPerDelivery = 2000;

// The downcast holds because the lists receive only what createPlayer and createMicrophone made.
template <typename Scripted, typename Device>
QList<Scripted*> living(const QList<QPointer<Device>>& devices) {
    QList<Scripted*> alive;
    for (const auto& device : devices) {
        if (device) {
            alive.append(static_cast<Scripted*>(device.data()));
        }
    }
    return alive;
}

} // namespace

void ScriptedMicrophone::speak(const Sound& sound) {
    // 4,500 samples arrive as 2,000, 2,000 and 500. The running flag is read before each delivery,
    // so a listener that stops the microphone gets no more.
    for (qsizetype i = 0; _running && i < sound.size(); i += samplesPerDelivery) {
        emit samplesCaptured(sound.mid(i, samplesPerDelivery));
    }
}

void ScriptedMicrophone::fail() {
    _running = false;
    emit failed(u"The microphone stopped working"_s);
}

QCoro::Task<> ScriptedMicrophone::start(int sampleRate) {
    if (const auto refusal = _devices.refusal()) {
        // Thrown inside the coroutine, so it reaches whoever awaits the task.
        throw MicrophoneException(*refusal);
    }
    _running = true;
    _sampleRate = sampleRate;
    co_return;
}

QCoro::Task<> ScriptedMicrophone::stop() {
    _running = false;
    return readyTask();
}

ScriptedMicrophone* ScriptedAudioDevices::microphone() const {
    const auto alive = living<ScriptedMicrophone>(_microphones);
    const auto running = std::ranges::find_if(alive, &ScriptedMicrophone::isRunning);
    // With none alive the index is -1, for which value() gives null.
    return running != alive.end() ? *running : alive.value(alive.size() - 1);
}

ScriptedPlayer* ScriptedAudioDevices::player() const {
    const auto alive = players();
    for (const auto state : {PlayerState::playing, PlayerState::paused}) {
        if (const auto found = std::ranges::find(alive, state, &ScriptedPlayer::state);
            found != alive.end()) {
            return *found;
        }
    }
    return alive.value(alive.size() - 1);
}

QList<ScriptedPlayer*> ScriptedAudioDevices::players() const {
    return living<ScriptedPlayer>(_players);
}

std::unique_ptr<AudioPlayer> ScriptedAudioDevices::createPlayer() {
    auto player = std::make_unique<ScriptedPlayer>();
    _players.append(player.get());
    return player;
}

std::unique_ptr<Microphone> ScriptedAudioDevices::createMicrophone() {
    auto microphone = std::make_unique<ScriptedMicrophone>(*this);
    _microphones.append(microphone.get());
    return microphone;
}

} // namespace orvel::test
