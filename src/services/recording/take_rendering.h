#pragma once

#include "models/recording/audio_segment.h"
#include "models/recording/timeline_map.h"
#include "platform/audio/ffmpeg.h"

#include <QThread>

namespace orvel {

/// Loudness as EBU R 128 measures it, and the highest sample.
struct Loudness {
    double integratedLufs = 0;
    double peakDbfs = 0;
};

/// The one gain, in dB, that brings a recording towards the loudness of all takes.
[[nodiscard]] double normalisingGainDb(Loudness loudness);

/// Decodes the segments, joins them to the sample and encodes them once, at their own level. Gives
/// the duration. Throws a `std::exception`, and then leaves `outputPath` as it was. With more than
/// one of the `processors`, a long render decodes on one while it encodes on another; the file is
/// the same.
[[nodiscard]] QCoro::Task<std::chrono::microseconds>
renderSegments(Ffmpeg ffmpeg, QList<AudioSegment> segments, QString outputPath,
               int processors = QThread::idealThreadCount());

/// A finished take.
struct MergedTake {
    QString path;
    std::chrono::microseconds duration{};
    /// From the timeline of the segments onto that of the file.
    TimelineMap timeline;
    /// How much louder what was newly recorded came out. A saved take's own audio kept its level
    /// in the `savedRanges` of the segments' timeline, which is `heardLength` long.
    double recordedGainDb = 0;
    QList<TimeRange> savedRanges;
    std::chrono::microseconds heardLength{};
};

/// Makes the session's final file of the active `segments`, and evens out the loudness of what was
/// newly recorded. A saved take that is untouched is copied. Uses the `processors`, and throws, as
/// `renderSegments` does.
[[nodiscard]] QCoro::Task<MergedTake> mergeSegments(Ffmpeg ffmpeg, QList<AudioSegment> segments,
                                                    QString sessionDirectory,
                                                    int processors = QThread::idealThreadCount());

} // namespace orvel
