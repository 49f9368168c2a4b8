#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/recording/audio_segment.h"
#include "models/takes/translation_verse_marker.h"

#include <QStringList>

#include <optional>

namespace orvel {

/// An open recording session, with all that it takes to bring it back after a crash or a discard.
struct PendingTake {
    QString sessionDirectory;
    QList<AudioSegment> segments;
    QList<TranslationVerseMarker> verseMarkers;
    /// Absent means "as the stored take has them"; empty means "none".
    std::optional<QList<TakeTermMark>> termMarks;
    std::optional<QList<TakeTermDenial>> termDenials;
    QList<double> waveform;
    QString pericopeId;
    /// The stored take that the session edits; empty for a new take.
    QString recordingId;
    QString projectId;
    QString indexReference;
    /// The audio shape of an edited take as it was opened.
    QStringList editAudioBaseline;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` when the folder or the segments cannot be read. Anything else that is
    /// damaged is left out, since the audio is what matters.
    [[nodiscard]] static PendingTake fromJson(const Json& json);

    bool operator==(const PendingTake&) const = default;
};

/// Whether the take has audio, and says enough to be stored under a passage.
[[nodiscard]] bool pendingTakeCanBeFiled(const PendingTake& take);

/// A pending take whose segments have been merged into one file.
struct RecoveredTake {
    QString path;
    qint64 durationMs = 0;
    QList<double> waveform;
    QList<TranslationVerseMarker> verseMarkers;
    std::optional<QList<TakeTermMark>> termMarks;
    std::optional<QList<TakeTermDenial>> termDenials;
    QString pericopeId;
    QString recordingId;
    QString projectId;
    QString indexReference;
};

} // namespace orvel
