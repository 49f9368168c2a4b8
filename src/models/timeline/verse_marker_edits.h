#pragma once

#include "models/takes/translation_verse_marker.h"
#include "scripture/verse_chip_layout.h"

namespace orvel {

// New markers are appended: whoever keeps the list sorts it.

struct VerseChipTapResult {
    QList<TranslationVerseMarker> markers;
    bool placed = false;
    std::optional<TranslationVerseMarker> removed;
};

struct VerseRangeResult {
    QList<TranslationVerseMarker> markers;
    /// The markers that the range displaced.
    QList<TranslationVerseMarker> removed;
};

[[nodiscard]] bool markerCoversVerse(const TranslationVerseMarker& marker, int verse);

/// The first marker that covers the verse.
[[nodiscard]] std::optional<TranslationVerseMarker>
markerForVerse(const QList<TranslationVerseMarker>& markers, int verse);

/// Marks an unmarked verse at `positionMs`, and unmarks a marked one.
[[nodiscard]] VerseChipTapResult applyVerseChipTap(const QList<TranslationVerseMarker>& markers,
                                                   int verse, qint64 positionMs);

/// Without every marker that covers the verse.
[[nodiscard]] QList<TranslationVerseMarker>
removeMarkerForVerse(QList<TranslationVerseMarker> markers, int verse);

[[nodiscard]] QList<TranslationVerseMarker>
removeMarkersOverlapping(QList<TranslationVerseMarker> markers, int lowVerse, int highVerse);

/// One marker for the verses between the two, in either order. None for a single verse, and for a
/// range that would run from one segment of the passage into the next.
[[nodiscard]] std::optional<VerseRangeResult>
applyVerseRange(const QList<TranslationVerseMarker>& markers, int fromVerse, int toVerse,
                const VerseChipLayout& layout, qint64 positionMs);

[[nodiscard]] bool rangeCrossesSegmentBoundary(const QList<int>& verses,
                                               const QSet<int>& segmentStarts, int verseA,
                                               int verseB);

/// "16", "3:16" or "J3:16"; a book without an abbreviation is left unnamed.
[[nodiscard]] QString verseChipLabel(int verse, const BookAbbreviations& abbreviations);
/// The same for a marker: "1–3" when it covers several verses.
[[nodiscard]] QString verseMarkerLabel(const TranslationVerseMarker& marker,
                                       const BookAbbreviations& abbreviations);

} // namespace orvel
