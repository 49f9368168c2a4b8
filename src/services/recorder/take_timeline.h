#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/recording/audio_segment.h"
#include "models/takes/translation_verse_marker.h"

#include <QStringList>

namespace orvel {

struct TimelineCut;
struct TimelineInsert;

using VerseMarkers = QList<TranslationVerseMarker>;

/// A recording that goes into the take at a position, instead of on its end.
struct InsertRecording {
    std::chrono::microseconds position{};
    /// How long it is by the count of its level samples, which is the clock of `markers`.
    qint64 liveLengthMs = 0;
    /// Placed meanwhile; their positions count from its start.
    VerseMarkers markers{};
    /// It takes the place of a range that was cut for it.
    bool isReplace = false;
    /// The marker that began the replaced range, when that was a whole verse.
    std::optional<TranslationVerseMarker> replaceStartMarker{};
};

/// Everything that lies on the timeline of the open take, and how it follows an edit of the audio.
struct TakeTimeline {
    using Duration = std::chrono::microseconds;

    /// By position, except while one is being dragged.
    VerseMarkers verseMarkers{};
    TermAnnotations terms{};
    std::optional<Duration> cursor{};
    /// The cursor is only where playback happened to end.
    bool isCursorParked = false;
    std::optional<TimeRange> selection{};
    /// The verse that was selected by holding it, from which the next hold extends the selection.
    std::optional<int> heldVerse{};
    std::optional<InsertRecording> insert{};

    /// Leaves the selection as it is.
    void placeCursor(Duration position);
    /// In place of the cursor.
    void select(TimeRange range);
    void clearSelection();

    /// The markers of the take, followed by those of a running insert.
    [[nodiscard]] VerseMarkers allMarkers() const;
    [[nodiscard]] std::optional<TranslationVerseMarker> markerStartingAt(Duration position) const;
    /// Whether the range runs from a marker to another one, or to the end of the take.
    [[nodiscard]] bool isFullVerseSelection(TimeRange range, Duration total) const;

    /// Follows the removal of `removed`, which is what became of `selected` on a take that was
    /// `totalBefore` long.
    void followCut(TimeRange selected, TimeRange removed, Duration totalBefore);
    /// Follows a paste that measured `committed`, and puts the cursor at its end.
    void followPaste(Duration position, std::optional<Duration> committed);

    /// Follows the cut that makes room for the running insert, which becomes a replace.
    void beginReplace(TimeRange selected, std::optional<TimeRange> removed, Duration totalBefore);
    /// Ends the running insert, which measured `committed`. One without audio moves nothing.
    void commitInsertSession(std::optional<Duration> committed);
};

[[nodiscard]] VerseMarkers sortedByPosition(VerseMarkers markers);
[[nodiscard]] VerseMarkers adjustVerseMarkersAfterCut(const VerseMarkers& markers,
                                                      const TimelineCut& cut);
[[nodiscard]] VerseMarkers adjustVerseMarkersAfterInsert(VerseMarkers markers,
                                                         const TimelineInsert& insert);
/// Puts `startMarker` at the position, in place of any marker of the same verses.
[[nodiscard]] VerseMarkers restoreReplaceStartMarker(VerseMarkers markers,
                                                     TranslationVerseMarker startMarker,
                                                     qint64 positionMs);

/// The layout of the active segments as text; it changes with every edit of the audio.
[[nodiscard]] QStringList audioShapeFingerprint(const QList<AudioSegment>& segments);

} // namespace orvel
