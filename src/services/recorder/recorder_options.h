#pragma once

#include "models/recording/pending_take.h"
#include "models/term_marks/passage_key_terms.h"
#include "utils/task.h"

#include <QSet>

#include <functional>
#include <memory>

namespace orvel {

class TermSessionPublication;

/// A merged take, with everything on the timeline of its file.
struct SentTake {
    QString path{};
    qint64 durationMs = 0;
    QList<double> waveform{};
    QList<TranslationVerseMarker> verseMarkers{};
    TermAnnotations terms{};
    /// Always true for a new take.
    bool audioChanged = true;
    /// The waveform was read from the audio of every segment.
    bool waveformExtracted = false;
};

/// The key terms that can be marked.
struct TermOptions {
    /// Those of the passage, which get a chip each.
    QList<PassageTermOption> passage{};
    /// All of the project's. Without any, the recorder offers no terms.
    QList<PassageTermOption> all{};

    bool operator==(const TermOptions&) const = default;
};

/// What a key term sheet is given to show and change the marks of the take in the recorder. Both
/// may be kept after the recorder has closed.
struct LiveTermAccess {
    std::shared_ptr<const TermSessionPublication> liveSession{};
    std::function<void(const TakeTermMark&)> onRemove{};
};

/// What the catalog of all key terms is opened with.
struct TermCatalogRequest {
    /// Their playback sources are resolved.
    TermOptions options{};
    QSet<QString> markedTermIds{};
};

/// The take that the recorder opens.
struct RecorderOptions {
    /// The audio of a stored take; with it the recorder edits, and without it records a new take.
    std::optional<QString> filePath{};
    /// A session to resume, in either mode.
    std::optional<PendingTake> pendingTake{};
    /// For a new take only.
    bool autoStartRecording = false;

    /// When empty, those of the selected passage and the active project.
    QString pericopeId{};
    QString projectId{};
    /// Empty for a new take.
    QString recordingId{};
    QString indexReference{};
    /// Numbers the verse chips of a passage without a reference.
    int partCount = 0;

    QList<TranslationVerseMarker> initialVerseMarkers{};
    TermAnnotations initialTerms{};
    QList<double> initialWaveform{};
    /// The stored waveform was read from the audio.
    bool waveformEnvelopeKnown = false;
    /// Zero when it is not known.
    std::chrono::milliseconds initialDuration{};

    TermOptions termOptions{};
    std::chrono::milliseconds quitAutosaveTimeout = std::chrono::seconds{30};
};

/// How the recorder talks to whoever opened it. Only `onSend` must be set. The host removes the
/// recorder at the end of `onSend` and in `onCancel`, with `deleteLater`.
struct RecorderHost {
    /// Stores the take. When it throws, the recorder says so and stays open.
    std::function<QCoro::Task<>(SentTake)> onSend{};
    /// The recorder is done without a take.
    std::function<void()> onCancel{};
    /// Unsaved work was discarded, and its folder is now the host's. `onCancel` follows.
    std::function<void(PendingTake)> onDiscardedForUndo{};
    std::function<void(bool)> onDirtyChanged{};
    std::function<void(bool)> onMicActiveChanged{};
    /// A usable waveform was read from the stored take, which lacked one.
    std::function<void(QList<double>)> onWaveformExtracted{};

    std::function<void(TakeTermMark, LiveTermAccess)> onOpenTermMark{};
    std::function<void(QString termId, LiveTermAccess)> onInspectTerm{};
    /// Answers the id of the chosen term, or none.
    std::function<QCoro::Task<std::optional<QString>>(TermCatalogRequest)> showTermCatalog{};
    std::function<QString(QString)> resolveTermPlaybackRef{};
};

} // namespace orvel
