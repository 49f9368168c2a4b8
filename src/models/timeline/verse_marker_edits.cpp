/*
 * Edits lists of verse markers, each covering one verse or a range, and writes their labels. A
 * single overlap test decides which marker a verse belongs to, which ones a tap removes and which
 * ones a new range displaces. The functions work on copies and return the new list, so the
 * caller's own stays as it was until the result is stored.
 */
#include "models/timeline/verse_marker_edits.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr QChar enDash = u'–';

// Both ends are inclusive: a marker for 3–5 overlaps 5–8, as 3 <= 8 and 5 >= 5. A marker without a
// range end counts as its first verse alone.
bool overlaps(const TranslationVerseMarker& marker, int lowVerse, int highVerse) {
    // Read as ending before it starts, a marker would cover no verse, and no chip could show or
    // remove it.
    return marker.verseStart <= highVerse &&
           marker.endOfRange().value_or(marker.verseStart) >= lowVerse;
}

} // namespace

bool markerCoversVerse(const TranslationVerseMarker& marker, int verse) {
    return overlaps(marker, verse, verse);
}

std::optional<TranslationVerseMarker> markerForVerse(const QList<TranslationVerseMarker>& markers,
                                                     int verse) {
    // First in the order of the list, which need not be the order of positions.
    const auto found = std::ranges::find_if(
        markers, [verse](const auto& marker) { return markerCoversVerse(marker, verse); });
    return found == markers.end() ? std::nullopt : std::optional(*found);
}

VerseChipTapResult applyVerseChipTap(const QList<TranslationVerseMarker>& markers, int verse,
                                     qint64 positionMs) {
    // A tap on any verse of a range takes away the whole marker: tapping 4 on a marker for 3–5
    // unmarks 3 and 5 as well.
    if (auto existing = markerForVerse(markers, verse)) {
        return {.markers = removeMarkerForVerse(markers, verse), .removed = std::move(existing)};
    }
    VerseChipTapResult result{.markers = markers, .placed = true};
    result.markers.append({.verseStart = verse, .positionMs = positionMs});
    return result;
}

QList<TranslationVerseMarker> removeMarkerForVerse(QList<TranslationVerseMarker> markers,
                                                   int verse) {
    return removeMarkersOverlapping(std::move(markers), verse, verse);
}

QList<TranslationVerseMarker> removeMarkersOverlapping(QList<TranslationVerseMarker> markers,
                                                       int lowVerse, int highVerse) {
    // Expects `lowVerse` to be no greater than `highVerse`; the other way round, a marker of one
    // verse could never match.
    markers.removeIf([=](const auto& marker) { return overlaps(marker, lowVerse, highVerse); });
    return markers;
}

std::optional<VerseRangeResult> applyVerseRange(const QList<TranslationVerseMarker>& markers,
                                                int fromVerse, int toVerse,
                                                const VerseChipLayout& layout, qint64 positionMs) {
    if (fromVerse == toVerse ||
        rangeCrossesSegmentBoundary(layout.verses, layout.segmentStarts, fromVerse, toVerse)) {
        return std::nullopt;
    }
    // The verses may come in either order: from 5 to 2 gives 2 and 5. `overlaps` and the new
    // marker both need the lower one first.
    const auto [low, high] = std::minmax(fromVerse, toVerse);
    VerseRangeResult result;
    // A marker that overlaps only in part is displaced whole: a range of 4–6 removes a marker for
    // 3–4, and verse 3 is then unmarked.
    for (const auto& marker : markers) {
        (overlaps(marker, low, high) ? result.removed : result.markers).append(marker);
    }
    result.markers.append({.verseStart = low, .verseEnd = high, .positionMs = positionMs});
    return result;
}

// `segmentStarts` holds indexes into `verses`, not verse numbers. A start at the lower index is no
// crossing, but one at the higher index is: with starts 0 and 3, indexes 1 and 3 cross, while 3
// and 5 do not. A verse that is not in the list gives false.
bool rangeCrossesSegmentBoundary(const QList<int>& verses, const QSet<int>& segmentStarts,
                                 int verseA, int verseB) {
    const qsizetype a = verses.indexOf(verseA);
    const qsizetype b = verses.indexOf(verseB);
    return a >= 0 && b >= 0 && std::ranges::any_of(segmentStarts, [=](int start) {
               return std::min(a, b) < start && start <= std::max(a, b);
           });
}

QString verseChipLabel(int verse, const BookAbbreviations& abbreviations) {
    return formatVerseLabel(
        verse, [&](int book) -> std::optional<QString> { return abbreviations.value(book); });
}

QString verseMarkerLabel(const TranslationVerseMarker& marker,
                         const BookAbbreviations& abbreviations) {
    const QString first = verseChipLabel(marker.verseStart, abbreviations);
    // A range that ends on its first verse is written as a single verse, without a dash.
    return marker.lastVerse() == marker.verseStart
               ? first
               : first + enDash + verseChipLabel(marker.lastVerse(), abbreviations);
}

} // namespace orvel
