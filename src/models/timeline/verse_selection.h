#pragma once

#include "models/recording/audio_segment.h"
#include "models/takes/translation_verse_marker.h"

namespace orvel {

/// The first verse of the last marker at or before `position`.
[[nodiscard]] std::optional<int> verseAtPosition(const QList<TranslationVerseMarker>& markers,
                                                 std::chrono::microseconds position);

/// From the marker that covers `verse` to the next marker, or to the end of the take; never outside
/// the take.
[[nodiscard]] std::optional<TimeRange>
verseWindowForMarker(const QList<TranslationVerseMarker>& markers, int verse,
                     std::chrono::microseconds total);

/// What holding a point of the waveform does. Nothing changes when it has neither a selection nor
/// a cursor.
struct WaveformHoldResult {
    /// Replaces the selection and the cursor; its start is scrolled into view.
    std::optional<TimeRange> selection;
    /// Replaces the cursor and the selection.
    std::optional<std::chrono::microseconds> cursor;
    /// The verse from which the next hold extends the selection.
    std::optional<int> verseAnchor;

    bool operator==(const WaveformHoldResult&) const = default;
};

/// A first hold selects a verse and a second one everything from there to its own verse. Before
/// the first marker it selects the lead-in, and without markers it places the cursor.
[[nodiscard]] WaveformHoldResult resolveWaveformHold(const QList<TranslationVerseMarker>& markers,
                                                     std::chrono::microseconds total,
                                                     std::optional<int> verseAnchor,
                                                     std::chrono::microseconds position);

} // namespace orvel
