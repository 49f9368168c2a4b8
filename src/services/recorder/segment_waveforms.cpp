/*
 * Keeps the best known samples for each audio file and lays them out as one flat waveform for the
 * whole take. Live levels gather while the editor records, pass to the new file once its segment
 * appears, and are replaced when the peaks have been read from the audio. Samples are stored by
 * file path, and each change to them has to end in layOut(), since drawing and slicing use the
 * flat list it builds. Running extractions are held as promises, which lets a send wait for them
 * before it reads what is left.
 */
#include "services/recorder/segment_waveforms.h"

#include "models/timeline/flat_amplitudes.h"
#include "services/recording/audio_editor_service.h"
#include "services/recording/audio_probe.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QSet>

namespace orvel {

SegmentWaveforms::SegmentWaveforms(const AudioEditorService& editor, Ffmpeg ffmpeg)
    : _editor(editor), _ffmpeg(std::move(ffmpeg)) {
    connect(&editor, &AudioEditorService::amplitudeChanged, this, &SegmentWaveforms::addLiveSample);
    connect(&editor, &AudioEditorService::segmentsChanged, this,
            &SegmentWaveforms::adoptNewSegments);
    connect(&editor, &AudioEditorService::stateChanged, this,
            &SegmentWaveforms::dropLiveSamplesOnceStopped);
}

std::chrono::milliseconds SegmentWaveforms::liveDuration() const {
    // Each level stands for 100 ms, so 30 of them make 3 s.
    return _liveSamples.size() * liveSampleLength;
}

QList<double> SegmentWaveforms::slice(TimeRange range) const {
    const auto indexAt = [this](std::chrono::microseconds position) {
        return sampleIndexAt(position, _editor.totalDuration(), _flatAmplitudes.size());
    };
    const qsizetype first = indexAt(range.start);
    // A range that ends before it starts gives an empty list. The limit is needed because
    // QList::mid takes a length of -1 as everything up to the end.
    return _flatAmplitudes.mid(first, std::max(first, indexAt(range.end)) - first);
}

void SegmentWaveforms::seed(const AudioSegment& loaded, QList<double> stored,
                            std::optional<qint64> extractedAtMs) {
    // Unusable samples lose their claim to be extracted but are still shown, and the file counts
    // as one to be read.
    if (extractedAtMs && !waveformSamplesAreUsable(stored, *extractedAtMs)) {
        extractedAtMs.reset();
    }
    _files.insert(loaded.filePath, {std::move(stored), extractedAtMs});
    layOut();
}

QCoro::Task<std::optional<QList<double>>> SegmentWaveforms::refineSeeded(AudioSegment loaded) {
    const auto isUsable = [this, &loaded] {
        const SegmentEnvelope envelope = envelopeOf(loaded);
        return waveformSamplesAreUsable(envelope.samples, envelope.durationMs);
    };
    // Usability is asked a second time because the extraction accepts any peaks: poor ones are
    // shown, but the caller gets none to store.
    if (isUsable() || !co_await extract(loaded, Accept::anyPeaks) || !isUsable()) {
        co_return std::nullopt;
    }
    co_return envelopeOf(loaded).samples;
}

void SegmentWaveforms::restore(const QList<double>& standIn) {
    const QList<AudioSegment> segments = unextractedSegments();
    for (const auto& segment : segments) {
        _files.insert(segment.filePath, {standIn});
    }
    layOut();
    for (const auto& segment : segments) {
        launch(extract(segment, Accept::anyPeaks));
    }
}

QCoro::Task<> SegmentWaveforms::extractAll() {
    // The list is looked at afresh after each wait, since finished extractions are removed from it
    // and others may have been added.
    while (!_extractions.isEmpty()) {
        co_await guarded(this, _extractions.first().task());
    }
    for (const auto& segment : unextractedSegments()) {
        // Peaks that are not usable are turned down here, which leaves the file with its earlier
        // samples and still marked as not extracted.
        co_await extract(segment, Accept::usablePeaks);
    }
}

SegmentWaveforms::TakeWaveform SegmentWaveforms::takeWaveform() const {
    const auto parts = envelopes();
    // All or nothing: a single active segment without true peaks makes the whole take fall back to
    // the flat samples, marked as not extracted.
    if (allEnvelopesExtracted(parts)) {
        return {.samples = stitchSegmentEnvelopes(parts), .isExtracted = true};
    }
    return {.samples = _flatAmplitudes};
}

void SegmentWaveforms::addLiveSample(double dbfs) {
    // A level that comes in after the recording would lengthen liveDuration() and with it the
    // position of new marks.
    if (_editor.isRecording()) {
        _liveSamples.append(levelFromDbfs(dbfs));
        emit liveSampleAdded();
    }
}

void SegmentWaveforms::adoptNewSegments() {
    QList<AudioSegment> recorded;
    for (const auto& segment : _editor.segments()) {
        // Segments cut from a known file bring no new path, so they keep sharing its samples.
        if (_files.contains(segment.filePath)) {
            continue;
        }
        if (segment.id.startsWith("paste_"_L1)) {
            // expectPaste() must have been called before the segment appears. The samples are used
            // up here, so they cannot end up on a later paste.
            _files.insert(segment.filePath, {std::exchange(_pendingPaste, {})});
        } else if (!_liveSamples.isEmpty()) {
            // The first new recorded file takes all live levels. This has to happen before the
            // editor reports that recording stopped, or dropLiveSamplesOnceStopped() would have
            // cleared them.
            _files.insert(segment.filePath, {std::exchange(_liveSamples, {})});
            // While upgrades are held, the file keeps its live levels and stays unextracted, so
            // extractAll() still finds it.
            if (!_upgradesHeld && wholeMilliseconds(segment.duration) > 0) {
                recorded.append(segment);
            }
        } else {
            // The empty entry marks the file as known; seed() or restore() can still replace it.
            _files.insert(segment.filePath, {});
        }
    }
    // An extraction announces itself at once, so the take must already show the levels that
    // the new segments took over; a timeline that saw them vanish would lose its place.
    layOut();
    for (const auto& segment : recorded) {
        launch(extract(segment, Accept::anyPeaks));
    }
}

void SegmentWaveforms::dropLiveSamplesOnceStopped() {
    // Those of a capture that gave no segment would make every later marker late.
    if (!_editor.isRecording() && !_liveSamples.isEmpty()) {
        _liveSamples.clear();
        emit changed();
    }
}

// The segment is taken by value because the editor's list can change while the coroutine is
// suspended.
QCoro::Task<bool> SegmentWaveforms::extract(AudioSegment segment, Accept accept) {
    const qint64 durationMs = wholeMilliseconds(segment.duration);
    const Promise<> done;
    // The list holds a copy that shares its state with `done`, so resolving one settles the other.
    // The signal lets listeners see isRefining() turn true.
    _extractions.append(done);
    emit changed();

    const QList<double> peaks = co_await guarded(
        this, extractLegacyEncodedPeaksFromAudioFile(_ffmpeg, segment.filePath, durationMs));
    const bool accepted =
        accept == Accept::anyPeaks ? !peaks.isEmpty() : waveformSamplesAreUsable(peaks, durationMs);
    if (accepted) {
        // The length is kept with the peaks, for envelopeOf() to tell later whether they still fit
        // the file.
        _files.insert(segment.filePath, {peaks, durationMs});
    }
    done.resolve();
    // Works only after the resolve above, as settled entries are the ones removed.
    _extractions.removeIf([](const Promise<>& extraction) { return extraction.isSettled(); });
    // Also needed when the peaks were turned down, because its `changed` is what announces the end
    // of this extraction.
    layOut();
    co_return accepted;
}

SegmentEnvelope SegmentWaveforms::envelopeOf(const AudioSegment& segment) const {
    const FileSamples file = _files.value(segment.filePath);
    const qint64 durationMs = wholeMilliseconds(segment.duration);
    return {.samples = file.samples,
            .durationMs = durationMs,
            .trimStartMs = wholeMilliseconds(segment.trimStart),
            .trimEndMs = wholeMilliseconds(segment.trimEnd),
            .extracted = file.extractedAtMs == durationMs};
}

QList<SegmentEnvelope> SegmentWaveforms::envelopes() const {
    QList<SegmentEnvelope> parts;
    for (const auto& segment : _editor.segments()) {
        if (segment.isActive()) {
            parts.append(envelopeOf(segment));
        }
    }
    return parts;
}

QList<AudioSegment> SegmentWaveforms::unextractedSegments() const {
    QList<AudioSegment> segments;
    QSet<QString> files;
    for (const auto& segment : _editor.segments()) {
        // A file cut into three active segments is listed once, so it is read only once.
        if (segment.isActive() && !envelopeOf(segment).extracted &&
            !files.contains(segment.filePath)) {
            files.insert(segment.filePath);
            segments.append(segment);
        }
    }
    return segments;
}

void SegmentWaveforms::layOut() {
    QHash<QString, QList<double>> bySegment;
    for (const auto& segment : _editor.segments()) {
        // Samples are stored by path but laid out by segment id, so segments of one file each get
        // its full samples.
        bySegment.insert(segment.id, _files.value(segment.filePath).samples);
    }
    _flatAmplitudes = orvel::flatAmplitudes(_editor.segments(), bySegment);
    emit changed();
}

} // namespace orvel
