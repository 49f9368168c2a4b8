#include "services/recording/audio_probe.h"

#include "models/recording/take_format.h"
#include "models/recording/waveform_samples.h"
#include "services/recording/take_encoding.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/pattern.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcProbe, "orvel.probe")

using std::chrono::microseconds;
using namespace std::chrono_literals;

constexpr qint64 samplesPerPeak = takeSampleRate / 1000;
/// A file's header opens in a fraction of a second, even from a slow card on a busy processor.
constexpr std::chrono::seconds longestOpening{10};

/// FFmpeg's "framecrc" listing: header lines such as "#tb 0: 1/48000", then a line for each packet,
/// "stream, dts, pts, duration, size, checksum". Only its two ends are kept.
class PacketListing {
public:
    void add(QByteArrayView text) {
        if (_head.size() < keptBytes) {
            _head.append(text.first(std::min(text.size(), keptBytes)));
        }
        _tail = _tail.append(text).right(keptBytes);
    }

    [[nodiscard]] QByteArray header(const QByteArray& name) const {
        const QByteArray prefix = '#' + name + " 0: ";
        for (const auto& line : _head.split('\n')) {
            if (line.startsWith(prefix)) {
                return line.mid(prefix.size()).trimmed();
            }
        }
        return {};
    }

    /// Where the last packet ends; zero without one.
    [[nodiscard]] microseconds end() const {
        const auto packet = lastPacket();
        const auto timeBase = header("tb").split('/');
        if (packet.size() < 4 || timeBase.size() != 2 || timeBase[1].toDouble() <= 0) {
            return {};
        }
        const double ticks = packet[2].toDouble() + packet[3].toDouble();
        return microseconds{
            std::llround(ticks * 1e6 * timeBase[0].toDouble() / timeBase[1].toDouble())};
    }

    /// Whether the file ends inside its last packet, which the listing flags as corrupt.
    [[nodiscard]] bool endsInsideAPacket() const {
        constexpr int corruptFlag = 0x2;
        for (const QByteArray& field : lastPacket()) {
            if (const QByteArray flags = field.trimmed(); flags.startsWith("F=")) {
                return (flags.mid(2).toInt(nullptr, 16) & corruptFlag) != 0;
            }
        }
        return false;
    }

private:
    static constexpr qsizetype keptBytes = 2048;

    /// The fields of the last packet's line, the flags among them when any is set.
    [[nodiscard]] QList<QByteArray> lastPacket() const {
        return _tail.trimmed().split('\n').last().split(',');
    }

    QByteArray _head;
    QByteArray _tail;
};

/// Whether the length that the file's header declares, as FFmpeg tells it to the hundredth of a
/// second, is that of its packets. A file that declares none leaves its players to count.
bool declaresItsLength(const QString& log, microseconds packetsEnd) {
    // The encoder's priming and the padding of the last frame lie between the two.
    constexpr microseconds leeway = 100ms;
    // Its own line, so that no tag of the file can speak for it: their lines are indented further.
    static const Pattern declared(uR"(^  Duration: (\d+):(\d\d):(\d\d)\.(\d\d))"_s,
                                  {.multiline = true});
    const auto match = declared.firstMatch(log);
    if (!match) {
        return true;
    }
    const auto part = [&match](int index) { return match->captured(index).toLongLong(); };
    const microseconds length = std::chrono::hours(part(1)) + std::chrono::minutes(part(2)) +
                                std::chrono::seconds(part(3)) +
                                std::chrono::milliseconds(10 * part(4));
    return std::chrono::abs(length - packetsEnd) <= leeway;
}

/// A file cut short whose index comes before its sound still declares all of it: copied as it is,
/// it would tell every player and peer of sound that is not there. Cut between packets, the
/// packets it lacks are reported; cut inside its last one, that packet comes flagged. A header
/// that declares another length than its packets make would have players show and stop at it.
bool isTakeFormat(const PacketListing& listing, const QString& log) {
    const QByteArray layout = listing.header("channel_layout_name");
    return listing.header("codec_id") == "aac" &&
           listing.header("sample_rate").toInt() == takeSampleRate &&
           (layout == "mono" || layout == "1 channels") && log.contains("Input #0, mov,"_L1) &&
           !log.contains(": Video: "_L1) && !log.contains(": partial file"_L1) &&
           !listing.endsInsideAPacket() && declaresItsLength(log, listing.end());
}

QCoro::Task<bool> works(Ffmpeg ffmpeg) {
    co_return (co_await ffmpeg.run({u"-version"_s})).succeeded;
}

/// A file may be judged only by an FFmpeg that is known to work.
QCoro::Task<> blameTheFile(Ffmpeg ffmpeg, FfmpegResult result) {
    if (result.crashed || !co_await works(ffmpeg)) {
        throw FfmpegUnavailable();
    }
    qCInfo(lcProbe) << "No audio:" << result.reason();
}

} // namespace

QCoro::Task<std::optional<AudioFileInfo>> probeAudio(Ffmpeg ffmpeg, QString path, QObject* owner) {
    PacketListing listing;
    const auto result = co_await ffmpeg.run(
        Ffmpeg::inputArguments(path) +
            QStringList{u"-map"_s, u"0:a:0"_s, u"-c"_s, u"copy"_s, u"-f"_s, u"framecrc"_s} +
            pipeOutputArguments(),
        {.verbose = true,
         .onOutput = [&listing](QByteArrayView text) { listing.add(text); },
         .owner = owner});
    if (result.crashed || listing.end() <= microseconds{}) {
        co_await blameTheFile(ffmpeg, result);
        co_return std::nullopt;
    }
    co_return AudioFileInfo{.duration = durationOfSamples(samplesIn(listing.end())),
                            .sampleRate = listing.header("sample_rate").toInt(),
                            .isTakeFormat = isTakeFormat(listing, result.log)};
}

namespace {

QCoro::Task<std::optional<std::chrono::milliseconds>> soundLengthOf(Ffmpeg ffmpeg, QString path,
                                                                    QObject* owner) {
    const auto info = co_await probeAudio(std::move(ffmpeg), std::move(path), owner);
    if (!info) {
        co_return std::nullopt;
    }
    co_return std::chrono::duration_cast<std::chrono::milliseconds>(info->duration);
}

} // namespace

PlaybackServices::SoundLength soundLengthBy(Ffmpeg ffmpeg) {
    return [ffmpeg](QString path, QObject* owner) {
        return soundLengthOf(ffmpeg, std::move(path), owner);
    };
}

QCoro::Task<bool> opensPromptly(Ffmpeg ffmpeg, QString path, QObject* owner) {
    const Ffmpeg opening(ffmpeg.program(), longestOpening);
    const auto result = co_await opening.run(
        Ffmpeg::inputArguments(path) + QStringList{u"-t"_s, u"0"_s, u"-f"_s, u"null"_s, u"-"_s},
        {.owner = owner});
    // Killed at the limit, the run counts as crashed.
    if (result.crashed) {
        if (!co_await works(ffmpeg)) {
            throw FfmpegUnavailable();
        }
        qCWarning(lcProbe) << "The file's header did not open in time:" << result.reason();
        co_return false;
    }
    co_return true;
}

void PeakCollector::add(QByteArrayView pcm) {
    _unread.append(pcm);
    const qsizetype count = _unread.size() / 2;
    const char* bytes = _unread.constData();
    for (qsizetype done = 0; done < count;) {
        const qint64 used = _sampleCount % samplesPerPeak;
        if (used == 0) {
            _peaks.append(0);
        }
        const qsizetype run = std::min(count - done, samplesPerPeak - used);
        int peak = _peaks.last();
        for (qsizetype i = done; i < done + run; ++i) {
            peak = std::max(peak, std::abs(int{qFromLittleEndian<qint16>(bytes + 2 * i)}));
        }
        _peaks.last() =
            static_cast<qint16>(std::min<int>(peak, std::numeric_limits<qint16>::max()));
        done += run;
        _sampleCount += run;
    }
    _unread.remove(0, 2 * count);
}

microseconds PeakCollector::duration() const {
    return durationOfSamples(_sampleCount);
}

QList<double> PeakCollector::levels(qsizetype count) const {
    return legacyPeaksFromPcm16({_peaks.constData(), static_cast<size_t>(_peaks.size())}, count);
}

QCoro::Task<std::optional<PeakCollector>> decodePeaks(Ffmpeg ffmpeg, QString path) {
    PeakCollector peaks;
    const auto result =
        co_await ffmpeg.run(Ffmpeg::inputArguments(path) + QStringList{u"-map"_s, u"0:a:0"_s} +
                                takePcmArguments() + pipeOutputArguments(),
                            {.onOutput = [&peaks](QByteArrayView pcm) { peaks.add(pcm); }});
    if (result.crashed || peaks.duration() == microseconds{}) {
        co_await blameTheFile(ffmpeg, result);
        co_return std::nullopt;
    }
    co_return peaks;
}

QCoro::Task<QList<double>> extractLegacyEncodedPeaksFromAudioFile(Ffmpeg ffmpeg, QString audioPath,
                                                                  qint64 durationMs,
                                                                  QList<double> fallback) {
    try {
        if (durationMs >= 1) {
            if (const auto peaks = co_await decodePeaks(ffmpeg, audioPath)) {
                co_return peaks->levels(expectedPeakCount(durationMs));
            }
        }
    } catch (const FfmpegUnavailable& error) {
        qCWarning(lcProbe) << "No waveform:" << error.what();
    }
    co_return fallback;
}

} // namespace orvel
