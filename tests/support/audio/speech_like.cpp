/*
 * Synthesises one minute of modulated noise and feeds it to a scripted microphone once per minute
 * wanted. Between feeds it waits for the recording file to grow, so the sound is handed over no
 * faster than it is encoded.
 */
#include "support/audio/speech_like.h"

#include "support/audio/scripted_audio_devices.h"
#include "support/waiting.h"

#include <QFileInfo>

#include <cmath>
#include <random>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

Sound speechLikeMinute() {
    // The fixed seed makes the noise repeat from call to call.
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 500);
    Sound sound = tone(140, 1min, -26);
    double breath = 0;
    double time = 0;
    for (auto& sample : sound) {
        // Keeping nine tenths of the last value smooths the noise towards low frequencies.
        breath = 0.9 * breath + noise(random);
        time += 1.0 / takeSampleRate;
        // The loudness swings between 0.3 and 1.0, peaking 12/π, about 3.8, times a second.
        sample =
            static_cast<qint16>((sample + breath) * (0.3 + 0.7 * std::abs(std::sin(12 * time))));
    }
    return sound;
}

} // namespace

void recordSpeechLikeSound(AudioEditorService& editor, ScriptedAudioDevices& devices,
                           std::chrono::minutes length) {
    // Counts 58 seconds of each 60, which tolerates audio the encoder still holds back.
    constexpr qint64 leastBytesPerMinute = takeBitRate / 8 * 58;
    const Sound minute = speechLikeMinute();
    await(editor.startRecording());
    const QString path = editor.recordingFilePath().value();
    for (auto spoken = 0min; spoken < length; ++spoken) {
        devices.microphone()->speak(minute);
        // A real microphone never runs ahead of the encoder.
        if (!waitUntil([&] {
                return QFileInfo(path).size() >= (spoken.count() + 1) * leastBytesPerMinute;
            })) {
            throw std::runtime_error("The encoder stalled");
        }
    }
    await(editor.pauseRecording());
    if (editor.totalDuration() != length) {
        throw std::runtime_error("The recording is incomplete");
    }
}

} // namespace orvel::test
