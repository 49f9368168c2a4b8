#pragma once

#include <QList>
#include <QStringList>

#include <chrono>

namespace orvel::test {

class TempProfile;

/// 16-bit samples at 48 kHz in one channel. Join sounds with `+`.
using Sound = QList<qint16>;

[[nodiscard]] Sound tone(double hertz, std::chrono::microseconds length, double peakDbfs = -15);
[[nodiscard]] Sound silence(std::chrono::microseconds length);
[[nodiscard]] Sound soundFromPcm(const QByteArray& pcm);

/// Encodes by the path's extension (".m4a" gives the take format), making the folder. Gives the
/// path back.
QString writeAudioFile(const QString& path, const Sound& sound,
                       const QStringList& ffmpegOutputOptions = {});
/// Writes the sound where the profile keeps the audio of the take `takeId`, and gives the path.
QString writeTakeAudio(const TempProfile& profile, const QString& takeId, const Sound& sound);
/// Empty when the file holds no audio.
[[nodiscard]] Sound decodeAudioFile(const QString& path);
/// The take-format file, as an M4A, with its header declaring that it lasts `length` whatever its
/// packets hold, as files that older installs stored may.
[[nodiscard]] QByteArray declaringLength(QByteArray m4a, std::chrono::milliseconds length);
/// Runs FFmpeg and gives its standard output. Throws when it fails.
QByteArray runFfmpeg(const QStringList& arguments, const QByteArray& input = {});

[[nodiscard]] std::chrono::milliseconds lengthOf(const Sound& sound);
[[nodiscard]] Sound part(const Sound& sound, std::chrono::microseconds from,
                         std::chrono::microseconds to);
/// Without the silence at both ends.
[[nodiscard]] Sound audiblePart(const Sound& sound);

/// The frequency of a pure tone, undisturbed by a few gaps; 0 for silence.
[[nodiscard]] double pitchOf(const Sound& sound);
/// The pitch of each whole second of the file's audio, to the nearest 100 Hz.
[[nodiscard]] QList<int> pitchesOfSeconds(const QString& path);
/// A pitch for each number up to 20 that `pitchOf`, to the nearest 100 Hz, tells from the others.
[[nodiscard]] int numberedPitch(int number);
[[nodiscard]] double peakDbfsOf(const Sound& sound);
/// The longest stretch, in 10 ms steps, that is quieter than speech could be.
[[nodiscard]] std::chrono::milliseconds longestSilence(const Sound& sound);

} // namespace orvel::test
