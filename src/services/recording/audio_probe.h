#pragma once

#include "platform/audio/ffmpeg.h"
#include "services/playback/playback_services.h"

#include <QList>

#include <chrono>
#include <optional>

namespace orvel {

/// What a file's packets say about its audio.
struct AudioFileInfo {
    std::chrono::microseconds duration{};
    /// In hertz, as the stream declares it; 0 when it declares none.
    int sampleRate = 0;
    /// MP4 with AAC at 48 kHz in one channel, and no picture.
    bool isTakeFormat = false;
};

/// Reads the packets without decoding them, so it is quick, and right about a file that was cut
/// short. None when there is no audio. Throws `FfmpegUnavailable`; ends by `Cancelled`, with
/// FFmpeg killed, once `owner` goes.
[[nodiscard]] QCoro::Task<std::optional<AudioFileInfo>> probeAudio(Ffmpeg ffmpeg, QString path,
                                                                   QObject* owner = nullptr);

/// Counts a file's sound from its packets as `probeAudio` does, for the players to settle a header
/// that disagrees with a take's stored length.
[[nodiscard]] PlaybackServices::SoundLength soundLengthBy(Ffmpeg ffmpeg);

/// Whether FFmpeg reads the file's header in the time that any honest file takes many times over.
/// A header can list hundreds of thousands of chapters in a few megabytes, which FFmpeg matches one
/// by one, for as long as an hour, before it reads any audio; such a file is not to be read at
/// all. Throws `FfmpegUnavailable`; ends by `Cancelled`, with FFmpeg killed, once `owner` goes.
[[nodiscard]] QCoro::Task<bool> opensPromptly(Ffmpeg ffmpeg, QString path,
                                              QObject* owner = nullptr);

/// Takes the samples of a take as they stream by, and keeps only each millisecond's peak.
class PeakCollector {
public:
    void add(QByteArrayView pcm);

    [[nodiscard]] std::chrono::microseconds duration() const;
    /// The waveform, in `count` levels.
    [[nodiscard]] QList<double> levels(qsizetype count) const;

private:
    QByteArray _unread;
    QList<qint16> _peaks;
    qint64 _sampleCount = 0;
};

/// Decodes the whole file. None when it gives no sound. Throws `FfmpegUnavailable`.
[[nodiscard]] QCoro::Task<std::optional<PeakCollector>> decodePeaks(Ffmpeg ffmpeg, QString path);

/// The waveform of a file, or `fallback` itself (see `isFallbackWaveform`) when there is none.
[[nodiscard]] QCoro::Task<QList<double>>
extractLegacyEncodedPeaksFromAudioFile(Ffmpeg ffmpeg, QString audioPath, qint64 durationMs,
                                       QList<double> fallback = {});

} // namespace orvel
