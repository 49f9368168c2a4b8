/*
 * Makes, encodes, decodes and measures sound for tests. Samples travel to and from FFmpeg as raw
 * PCM through pipes, so no intermediate files are needed. The measuring functions work on decoded
 * samples and allow for small deviations, since lossy encoding does not give the same samples
 * back. Pitch, silence and audible range each use a threshold for this.
 */
#include "support/audio/sound.h"

#include "models/recording/take_format.h"
#include "services/recording/take_encoding.h"
#include "support/platform/temp_profile.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <unistd.h>

namespace orvel::test {
namespace {

using std::chrono::microseconds;

constexpr double fullScale = 32'768;
// About -44 dBFS, as 200 / 32,768 is 0.0061.
constexpr int audibleSample = 200;

QStringList pcmFormat() {
    return u"-f s16le -ar 48000 -ac 1"_s.split(u' ');
}

bool isAudible(int sample) {
    return std::abs(sample) > audibleSample;
}

} // namespace

Sound tone(double hertz, microseconds length, double peakDbfs) {
    // One below full scale, so that a peak of 0 dBFS gives 32,767 and still fits 16 bits. A peak
    // of -6 gives about 16,422.
    const double amplitude = (fullScale - 1) * std::pow(10, peakDbfs / 20);
    const double step = 2 * std::numbers::pi * hertz / takeSampleRate;
    Sound sound(samplesIn(length));
    double index = 0;
    for (auto& sample : sound) {
        sample = static_cast<qint16>(std::lround(amplitude * std::sin(step * index++)));
    }
    return sound;
}

Sound silence(microseconds length) {
    return Sound(samplesIn(length));
}

Sound soundFromPcm(const QByteArray& pcm) {
    // A trailing odd byte is dropped.
    Sound sound(pcm.size() / 2);
    std::copy_n(pcm.constData(), sound.size() * 2, reinterpret_cast<char*>(sound.data()));
    return sound;
}

QByteArray runFfmpeg(const QStringList& arguments, const QByteArray& input) {
    QProcess ffmpeg;
    // Out of the caller's process group: the soak's audit decodes takes while a SIGTERM to the
    // whole group, as a desktop's session end sends it, may be on its way, and that must not
    // read as a take that cannot be decoded.
    ffmpeg.setChildProcessModifier([] { ::setpgid(0, 0); });
    ffmpeg.start(u"ffmpeg"_s, u"-v error -y"_s.split(u' ') + arguments);
    ffmpeg.write(input);
    ffmpeg.closeWriteChannel();
    // Waits without a time limit; false here means that the program did not start or had already
    // ended badly.
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("FFmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
    }
    return ffmpeg.readAllStandardOutput();
}

QString writeAudioFile(const QString& path, const Sound& sound,
                       const QStringList& ffmpegOutputOptions) {
    ensureFolder(QFileInfo(path).absolutePath());
    const QStringList encoder = path.endsWith(".m4a"_L1) ? takeEncoderArguments() : QStringList();
    // The caller's options come after the encoder's, so that they win where both set the same one.
    // The "file:" prefix keeps a colon in the path from being read as a protocol.
    runFfmpeg(pcmFormat() << u"-i"_s << u"pipe:0"_s << encoder << ffmpegOutputOptions
                          << u"file:"_s + path,
              QByteArray(reinterpret_cast<const char*>(sound.constData()), sound.size() * 2));
    return path;
}

QString writeTakeAudio(const TempProfile& profile, const QString& takeId, const Sound& sound) {
    return writeAudioFile(profile.supportPath(u"recordings/%1/final_output.m4a"_s.arg(takeId)),
                          sound);
}

Sound decodeAudioFile(const QString& path) {
    try {
        return soundFromPcm(
            runFfmpeg(QStringList{u"-i"_s, u"file:"_s + path} << pcmFormat() << u"pipe:1"_s));
    } catch (const std::runtime_error&) {
        // A file that cannot be decoded gives the same empty sound as one without samples.
        return {};
    }
}

std::chrono::milliseconds lengthOf(const Sound& sound) {
    return std::chrono::round<std::chrono::milliseconds>(durationOfSamples(sound.size()));
}

Sound part(const Sound& sound, microseconds from, microseconds to) {
    return sound.mid(samplesIn(from), samplesIn(to - from));
}

Sound audiblePart(const Sound& sound) {
    const auto first = std::find_if(sound.begin(), sound.end(), isAudible);
    // base() points just past the last audible sample. With none audible, first is the end and
    // last the beginning, so the result is empty.
    const auto last = std::find_if(sound.rbegin(), sound.rend(), isAudible).base();
    return first < last ? Sound(first, last) : Sound();
}

QList<int> pitchesOfSeconds(const QString& path) {
    using namespace std::chrono_literals;
    const Sound sound = decodeAudioFile(path);
    QList<int> pitches;
    // Measures the middle 800 ms of each second, away from the changes of tone at its edges. The
    // last second counts if 900 ms of it exist: 2.5 s of sound gives two pitches.
    for (auto from = 0ms; from + 900ms <= lengthOf(sound); from += 1s) {
        pitches.append(qRound(pitchOf(part(sound, from + 100ms, from + 900ms)) / 100) * 100);
    }
    return pitches;
}

int numberedPitch(int number) {
    // Multiples of 100, so that pitchesOfSeconds rounds a slightly wrong measurement back to the
    // exact number: 2 gives 500, and 498 is read as 500.
    return 300 + 100 * number;
}

double pitchOf(const Sound& sound) {
    QList<double> periods;
    double lastRise = -1;
    bool wasLow = false;
    for (qsizetype i = 1; i < sound.size(); ++i) {
        // A rise through zero counts only after the wave has been clearly negative, so that faint
        // noise around zero adds no periods.
        wasLow = wasLow || sound[i - 1] < -audibleSample;
        if (wasLow && sound[i - 1] < 0 && sound[i] >= 0) {
            // Places the crossing between the two samples: from -100 at 9 to 300 at 10 it lies at
            // 10 - 300/400 = 9.25.
            const double rise = static_cast<double>(i) - sound[i] / double(sound[i] - sound[i - 1]);
            if (lastRise >= 0) {
                periods.append(rise - lastRise);
            }
            lastRise = rise;
            wasLow = false;
        }
    }
    std::ranges::sort(periods);
    // The median keeps a few wrong periods from shifting the result. Fewer than two rises give no
    // period, hence 0.
    return periods.isEmpty() ? 0 : takeSampleRate / periods[periods.size() / 2];
}

double peakDbfsOf(const Sound& sound) {
    // Starts at 1 because the logarithm of zero is infinite; full silence reads as about -90 dBFS.
    int peak = 1;
    for (const int sample : sound) {
        peak = std::max(peak, std::abs(sample));
    }
    return 20 * std::log10(peak / fullScale);
}

std::chrono::milliseconds longestSilence(const Sound& sound) {
    using namespace std::chrono_literals;
    std::chrono::milliseconds longest{};
    std::chrono::milliseconds current{};
    for (auto at = 0ms; at < lengthOf(sound); at += 10ms) {
        // A last window that is cut short still adds 10 ms, so 35 ms of silence counts as 40.
        const bool quiet = peakDbfsOf(part(sound, at, at + 10ms)) < -45;
        current = quiet ? current + 10ms : 0ms;
        longest = std::max(longest, current);
    }
    return longest;
}

QByteArray declaringLength(QByteArray m4a, std::chrono::milliseconds length) {
    const auto number = [&m4a](qsizetype at) {
        return qFromBigEndian<quint32>(m4a.constData() + at);
    };
    const auto setNumber = [&m4a](qsizetype at, quint32 value) {
        qToBigEndian(value, m4a.data() + at);
    };
    const auto inUnits = [length](quint32 unitsPerSecond) {
        // 2,500 ms at 48,000 units per second is 120,000.
        return quint32(length.count() * unitsPerSecond / 1000);
    };
    // Each box of version 0: its timescale, then its duration, after the times it was made.
    const qsizetype movie = m4a.indexOf("mvhd");
    const quint32 movieScale = number(movie + 16);
    setNumber(movie + 20, inUnits(movieScale));
    // The track header counts in the movie's timescale, whereas the media header has its own. Its
    // duration lies four bytes further on, as a track number and a reserved field come before it.
    setNumber(m4a.indexOf("tkhd") + 24, inUnits(movieScale));
    const qsizetype media = m4a.indexOf("mdhd");
    setNumber(media + 20, inUnits(number(media + 16)));
    return m4a;
}

} // namespace orvel::test
