#include "services/recording/take_rendering.h"

#include "models/recording/edit_list.h"
#include "services/recording/recording_exception.h"
#include "services/recording/session_folders.h"
#include "services/recording/take_encoding.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>

#include <algorithm>
#include <deque>
#include <numeric>

namespace orvel {
namespace {

using std::chrono::microseconds;

constexpr double targetLufs = -18;
constexpr double maxGainDb = 20;
constexpr double peakCeilingDbfs = -1.5;
/// AAC may decode a little higher than it was given.
constexpr double codecHeadroomDb = 0.5;
/// What the meter reads for silence, and for anything too short to measure.
constexpr double unmeasurableLufs = -70;

constexpr qint64 samplesPerMs = takeSampleRate / 1000;
/// Too short to hear as a gap, long enough to take the click out of a join.
constexpr qint64 joinFadeSamples = 3 * samplesPerMs;
/// A decoder needs the frames before the first one that is wanted.
constexpr qint64 prerollSamples = 100 * samplesPerMs;
/// Makes up for a file that decodes a frame or two shorter than it measured, but not for damage.
constexpr qint64 paddingSamples = 3 * samplesPerAacFrame;
/// Keeps a command line, and the number of open files, within every system's limits.
constexpr qsizetype maxInputs = 48;
/// Below this, starting a second FFmpeg costs about what sharing out the work saves.
constexpr qint64 minPipedSamples = 30 * takeSampleRate;

const auto loudnessMeter = u"ebur128=peak=sample:framelog=verbose"_s;

/// Samples of one file that are treated alike.
struct Span {
    QString path;
    qint64 first = 0;
    qint64 count = 0;
    bool isSaved = false;
    bool fadesIn = false;
    bool fadesOut = false;
    double gainDb = 0;
};

qint64 sampleCountOf(const QList<Span>& spans) {
    return std::accumulate(spans.begin(), spans.end(), qint64{0},
                           [](qint64 sum, const Span& span) { return sum + span.count; });
}

QList<Span> spansOf(const AudioSegment& segment) {
    QList<Span> spans;
    qint64 next = samplesIn(segment.trimStart);
    const auto addUpTo = [&](microseconds offset, bool isSaved) {
        const qint64 end = samplesIn(segment.trimStart + offset);
        if (end > next) {
            spans.append(
                {.path = segment.filePath, .first = next, .count = end - next, .isSaved = isSaved});
            next = end;
        }
    };
    for (const TimeRange& saved : savedRangesOf({segment})) {
        addUpTo(saved.start, false);
        addUpTo(saved.end, true);
    }
    addUpTo(segment.effectiveDuration(), false);
    return spans;
}

QList<Span> spansOf(const QList<AudioSegment>& segments) {
    QList<Span> spans;
    for (const auto& segment : segments) {
        spans += spansOf(segment);
    }
    if (spans.isEmpty()) {
        throw RecordingException(u"No segments recorded"_s);
    }
    spans.first().fadesIn = spans.last().fadesOut = true;
    for (qsizetype i = 1; i < spans.size(); ++i) {
        Span& before = spans[i - 1];
        const bool runsOn =
            before.path == spans[i].path && before.first + before.count == spans[i].first;
        before.fadesOut = spans[i].fadesIn = !runsOn;
    }
    return spans;
}

/// A whole number of milliseconds, so that it is exact as a time and as a sample.
qint64 seekSampleOf(const Span& span) {
    return std::max<qint64>(0, span.first - prerollSamples) / samplesPerMs * samplesPerMs;
}

QStringList inputArgumentsOf(const Span& span) {
    const qint64 seek = seekSampleOf(span);
    const qint64 length = span.first + span.count + prerollSamples - seek;
    QStringList arguments{u"-t"_s, secondsArgument(durationOfSamples(length))};
    if (seek > 0) {
        arguments << u"-ss"_s << secondsArgument(durationOfSamples(seek));
    }
    return arguments + Ffmpeg::inputArguments(span.path);
}

QString filtersOf(const Span& span) {
    const qint64 skipped = span.first - seekSampleOf(span);
    const qint64 fade = std::min(joinFadeSamples, span.count / 2);
    QStringList filters{
        takeFormatFilter(), u"apad=pad_len=%1"_s.arg(paddingSamples),
        u"atrim=start_sample=%1:end_sample=%2"_s.arg(skipped).arg(skipped + span.count),
        u"asetpts=N/SR/TB"_s};
    if (span.gainDb != 0) {
        filters << u"volume=%1dB"_s.arg(span.gainDb, 0, 'f', 2);
    }
    if (span.fadesIn && fade > 0) {
        filters << u"afade=t=in:ns=%1"_s.arg(fade);
    }
    if (span.fadesOut && fade > 0) {
        filters << u"afade=t=out:ss=%1:ns=%2"_s.arg(span.count - fade).arg(fade);
    }
    return filters.join(u',');
}

/// The inputs and the filter graph that join the spans, and then apply `lastFilter`.
QStringList joinArguments(const QList<Span>& spans, const QString& lastFilter = u"anull"_s) {
    QStringList arguments;
    QString chains;
    QString labels;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        arguments += inputArgumentsOf(spans[i]);
        chains += u"[%1:a:0]%2[s%1];"_s.arg(QString::number(i), filtersOf(spans[i]));
        labels += u"[s%1]"_s.arg(i);
    }
    const QString join = u"concat=n=%1:v=0:a=1,"_s.arg(spans.size());
    return arguments << u"-filter_complex"_s << chains + labels + join + lastFilter;
}

/// Whether to decode and filter in one FFmpeg while another meters or encodes what it gives. A run
/// of FFmpeg keeps to one processor.
bool pipePays(const QList<Span>& spans, int processors) {
    return processors >= 2 && sampleCountOf(spans) >= minPipedSamples;
}

/// The join, as the first of two runs joined by a pipe. Its samples leave it exactly as the filters
/// give them, as 32-bit floats; the header tells the second run their rate and channel.
QStringList pipedJoinArguments(const QList<Span>& spans) {
    return joinArguments(spans) + QStringList{u"-c:a"_s, u"pcm_f32le"_s, u"-f"_s, u"wav"_s} +
           pipeOutputArguments();
}

/// The input of the second of two runs joined by a pipe. Read in packets of a second, the samples
/// cost the meter half what the raw reader's small packets cost; the coder regroups them into its
/// frames, so the file is the same. A pipe has no length to declare.
QStringList pipedInputArguments() {
    return {u"-max_size"_s,
            QString::number(takeSampleRate * sizeof(float)),
            u"-ignore_length"_s,
            u"1"_s,
            u"-f"_s,
            u"wav"_s,
            u"-i"_s,
            u"pipe:0"_s};
}

/// Joins groups of spans into lossless files, which `scratch` keeps, until one command can take
/// them all.
QCoro::Task<QList<Span>> withinInputLimit(Ffmpeg ffmpeg, QList<Span> spans, QString nearPath,
                                          std::deque<ScratchFile>* scratch) {
    while (spans.size() > maxInputs) {
        QList<Span> joined;
        for (qsizetype i = 0; i < spans.size(); i += maxInputs) {
            const auto group = spans.mid(i, maxInputs);
            const QString path = scratch->emplace_back(nearPath).path();
            const auto result = co_await ffmpeg.run(
                joinArguments(group) + QStringList{u"-f"_s, u"flac"_s, Ffmpeg::fileUrl(path)});
            if (!result.succeeded) {
                throw RecordingException(result.reason());
            }
            joined.append({.path = path, .count = sampleCountOf(group)});
        }
        spans = joined;
    }
    co_return spans;
}

/// The number after the last `label` in the meter's summary.
double meterReading(const QString& log, QLatin1StringView label) {
    const qsizetype at = log.lastIndexOf(label);
    bool isNumber = false;
    const double value =
        log.mid(at + label.size()).trimmed().section(u' ', 0, 0).toDouble(&isNumber);
    if (at < 0 || !isNumber) {
        throw RecordingException(u"The loudness could not be measured"_s);
    }
    return value;
}

QCoro::Task<Loudness> measureLoudness(Ffmpeg ffmpeg, QList<Span> spans, QString nearPath,
                                      int processors) {
    std::deque<ScratchFile> scratch;
    spans = co_await withinInputLimit(ffmpeg, spans, nearPath, &scratch);
    const QStringList output{u"-f"_s, u"null"_s, u"-"_s};
    FfmpegResult result;
    if (pipePays(spans, processors)) {
        const QStringList metering = QStringList{u"-af"_s, loudnessMeter} + output;
        result = (co_await ffmpeg.runPiped(pipedJoinArguments(spans),
                                           pipedInputArguments() + metering, {.verbose = true}))
                     .outcome();
    } else {
        result =
            co_await ffmpeg.run(joinArguments(spans, loudnessMeter) + output, {.verbose = true});
    }
    if (!result.succeeded) {
        throw RecordingException(result.reason());
    }
    co_return Loudness{.integratedLufs = meterReading(result.log, " I:"_L1),
                       .peakDbfs = meterReading(result.log, " Peak:"_L1)};
}

QCoro::Task<QList<Span>> normalised(Ffmpeg ffmpeg, QList<Span> spans, QString nearPath,
                                    int processors) {
    QList<Span> recorded = spans;
    recorded.removeIf([](const Span& span) { return span.isSaved; });
    if (!recorded.isEmpty()) {
        const double gainDb =
            normalisingGainDb(co_await measureLoudness(ffmpeg, recorded, nearPath, processors));
        for (Span& span : spans) {
            span.gainDb = span.isSaved ? 0 : gainDb;
        }
    }
    co_return spans;
}

QCoro::Task<microseconds> encode(Ffmpeg ffmpeg, QList<Span> spans, QString path, int processors) {
    std::deque<ScratchFile> scratch;
    spans = co_await withinInputLimit(ffmpeg, spans, path, &scratch);
    const microseconds expected = durationOfSamples(sampleCountOf(spans));
    if (pipePays(spans, processors)) {
        co_return co_await writeM4a(ffmpeg, pipedInputArguments() + takeEncoderArguments(), path,
                                    expected, pipedJoinArguments(spans));
    }
    co_return co_await writeM4a(ffmpeg, joinArguments(spans) + takeEncoderArguments(), path,
                                expected);
}

bool isUntouchedSavedTake(const QList<AudioSegment>& segments) {
    if (segments.size() != 1) {
        return false;
    }
    const AudioSegment& only = segments.first();
    const TimeRange wholeFile{.end = only.duration};
    return only.heardRange() == wholeFile && savedRangesOf(segments) == QList{wholeFile} &&
           only.filePath.endsWith(".m4a"_L1, Qt::CaseInsensitive);
}

} // namespace

double normalisingGainDb(Loudness loudness) {
    const bool isMeasured = loudness.integratedLufs > unmeasurableLufs;
    return std::min({isMeasured ? targetLufs - loudness.integratedLufs : 0, maxGainDb,
                     peakCeilingDbfs - codecHeadroomDb - loudness.peakDbfs});
}

QCoro::Task<microseconds> renderSegments(Ffmpeg ffmpeg, QList<AudioSegment> segments,
                                         QString outputPath, int processors) {
    co_return co_await encode(ffmpeg, spansOf(segments), outputPath, processors);
}

QCoro::Task<MergedTake> mergeSegments(Ffmpeg ffmpeg, QList<AudioSegment> segments,
                                      QString sessionDirectory, int processors) {
    MergedTake merged{.path = QDir(sessionDirectory).filePath(finalOutputFileName)};
    if (isUntouchedSavedTake(segments)) {
        // Written beside it and renamed over it, as the encoder's file is: a link left in its
        // place is replaced, and what it leads to is never written.
        const ScratchFile copy(merged.path);
        co_await offThread(
            [from = segments.first().filePath, to = copy.path()] { copyFileDurably(from, to); });
        co_await copy.commit();
        merged.duration = segments.first().duration;
    } else {
        const auto spans = co_await normalised(ffmpeg, spansOf(segments), merged.path, processors);
        merged.duration = co_await encode(ffmpeg, spans, merged.path, processors);
        const auto recorded = std::ranges::find(spans, false, &Span::isSaved);
        merged.recordedGainDb = recorded == spans.end() ? 0 : recorded->gainDb;
        merged.savedRanges = savedRangesOf(segments);
    }

    microseconds left = merged.duration;
    for (const auto& segment : segments) {
        const auto length = std::min(left, durationOfSamples(sampleCountOf(spansOf(segment))));
        merged.timeline.addSegment(segment.effectiveDuration(), length);
        merged.heardLength += segment.effectiveDuration();
        left -= length;
    }
    co_return merged;
}

} // namespace orvel
