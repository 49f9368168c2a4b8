#pragma once

#include "models/recording/audio_segment.h"
#include "models/recording/waveform_samples.h"
#include "platform/audio/ffmpeg.h"
#include "utils/promise.h"

#include <QHash>
#include <QObject>

namespace orvel {

class AudioEditorService;

/// The waveform of the open take: the live levels of the running recording, and for each file of
/// the session the best samples so far. All the segments that are cut from a file share its
/// samples. Live levels stand in for a new file until its peaks have been read.
class SegmentWaveforms final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds liveSampleLength{100};

    struct TakeWaveform {
        QList<double> samples;
        /// Every part was read from the audio.
        bool isExtracted = false;
    };

    SegmentWaveforms(const AudioEditorService& editor, Ffmpeg ffmpeg);

    [[nodiscard]] const QList<double>& liveSamples() const { return _liveSamples; }
    [[nodiscard]] std::chrono::milliseconds liveDuration() const;
    /// The samples of the active segments, one after the other at one rate.
    [[nodiscard]] const QList<double>& flatAmplitudes() const { return _flatAmplitudes; }
    [[nodiscard]] QList<double> slice(TimeRange range) const;
    /// Better samples are on their way.
    [[nodiscard]] bool isRefining() const { return !_extractions.isEmpty(); }

    /// Gives the loaded take its stored samples, which are known to be true for `extractedAtMs`.
    void seed(const AudioSegment& loaded, QList<double> stored,
              std::optional<qint64> extractedAtMs);
    /// Reads the loaded take's peaks unless its samples are usable. Those worth storing, or none.
    [[nodiscard]] QCoro::Task<std::optional<QList<double>>> refineSeeded(AudioSegment loaded);
    /// Shows `standIn` for each segment of a resumed session until its own peaks have been read.
    void restore(const QList<double>& standIn);
    /// The samples for the file that the next paste adds.
    void expectPaste(QList<double> samples) { _pendingPaste = std::move(samples); }

    /// While a send runs it reads what it needs itself.
    void setUpgradesHeld(bool held) { _upgradesHeld = held; }
    /// Waits for the running extractions, and then reads every file that still lacks true peaks.
    [[nodiscard]] QCoro::Task<> extractAll();
    [[nodiscard]] TakeWaveform takeWaveform() const;

signals:
    void changed();
    void liveSampleAdded();

private:
    struct FileSamples {
        QList<double> samples;
        /// The length of the file for which they were read from it.
        std::optional<qint64> extractedAtMs{};
    };
    enum class Accept { anyPeaks, usablePeaks };

    void addLiveSample(double dbfs);
    void adoptNewSegments();
    void dropLiveSamplesOnceStopped();
    [[nodiscard]] QCoro::Task<bool> extract(AudioSegment segment, Accept accept);
    [[nodiscard]] SegmentEnvelope envelopeOf(const AudioSegment& segment) const;
    [[nodiscard]] QList<SegmentEnvelope> envelopes() const;
    /// One active segment for each file whose samples were not read from it.
    [[nodiscard]] QList<AudioSegment> unextractedSegments() const;
    void layOut();

    const AudioEditorService& _editor;
    Ffmpeg _ffmpeg;
    QHash<QString, FileSamples> _files;
    QList<double> _liveSamples;
    QList<double> _flatAmplitudes;
    QList<double> _pendingPaste;
    QList<Promise<>> _extractions;
    bool _upgradesHeld = false;
};

} // namespace orvel
