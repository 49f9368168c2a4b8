#include "services/recording/segment_scan.h"

#include "models/recording/edit_list.h"
#include "models/recording/timeline_map.h"
#include "services/recording/audio_capture.h"
#include "services/recording/audio_probe.h"
#include "utils/async.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

/// The segment over a file that turned out to be this long.
AudioSegment fittedTo(AudioSegment segment, microseconds fileLength) {
    if (segment.id == liveSegmentId) {
        segment.duration = fileLength;
        segment.trimStart = std::max(segment.trimStart, AudioCapture::encoderLeadIn);
    } else if (const auto lost = segment.duration - fileLength; lost > 2 * aacFrameDuration) {
        segment.duration = fileLength;
        segment.trimEnd = std::max(0us, segment.trimEnd - lost);
    }
    return segment;
}

/// Zero for a file that is missing or undecodable; none when there is no telling.
QCoro::Task<std::optional<microseconds>> decodedLength(Ffmpeg ffmpeg, QString path) {
    if (!QFile::exists(path)) {
        co_return 0us;
    }
    // A pipe or a device named as a segment is no audio of ours, and opening one may never end.
    if (!QFileInfo(path).isFile()) {
        co_return 0us;
    }
    if (!QFile(path).open(QIODevice::ReadOnly)) {
        co_return std::nullopt;
    }
    try {
        const auto decoded = co_await decodePeaks(ffmpeg, path);
        co_return decoded ? decoded->duration() : 0us;
    } catch (const FfmpegUnavailable&) {
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<ScannedTake> scanPendingTake(Ffmpeg ffmpeg, PendingTake take) {
    QHash<QString, std::optional<microseconds>> fileLengths;
    QList<AudioSegment> kept;
    TimelineMap timeline;
    bool isInconclusive = false;
    for (const auto& listed : EditList(take.segments).activeSegments()) {
        if (!fileLengths.contains(listed.filePath)) {
            const auto length = co_await decodedLength(ffmpeg, listed.filePath);
            fileLengths.insert(listed.filePath, length);
        }
        const auto length = fileLengths.value(listed.filePath);
        isInconclusive = isInconclusive || !length;

        const AudioSegment segment = length ? fittedTo(listed, *length) : listed;
        const bool survives = segment.isActive() && length != 0us;
        timeline.addSegment(listed.effectiveDuration(),
                            survives ? segment.effectiveDuration() : 0us);
        if (survives) {
            kept.append(segment);
        }
    }

    take.segments = EditList(kept).segments();
    if (!isInconclusive) {
        // A pending take may hold a million markers, which would hold the window for a second.
        // The one who chose to recover the take waits for it, so no long work may hold it up.
        take = co_await offThreadPromptly([timeline = std::move(timeline), take = std::move(take)] {
            PendingTake moved = take;
            moved.verseMarkers = timeline.mapAll(take.verseMarkers);
            if (take.termMarks) {
                moved.termMarks = timeline.mapAll(*take.termMarks);
            }
            return moved;
        });
    }
    co_return ScannedTake{std::move(take), isInconclusive};
}

QCoro::Task<QList<AudioSegment>> withLiveSegmentMeasured(Ffmpeg ffmpeg,
                                                         QList<AudioSegment> segments) {
    for (auto& segment : segments) {
        if (segment.id == liveSegmentId) {
            if (const auto length = co_await decodedLength(ffmpeg, segment.filePath)) {
                segment = fittedTo(segment, *length);
            }
        }
    }
    co_return segments;
}

} // namespace orvel
