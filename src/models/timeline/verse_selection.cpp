/*
 * Works out which stretch of audio a hold on the waveform selects. A verse runs from its marker to
 * the next one by position, or to the end of the take, and the audio before the first marker is a
 * lead-in. Markers may come in any order, as each step that relies on their order sorts a copy.
 * The anchor of a selection comes in as an argument and goes out in the result, so the caller
 * carries it from one hold to the next.
 */
#include "models/timeline/verse_selection.h"

#include "models/timeline/verse_marker_edits.h"

#include <algorithm>

namespace orvel {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Stable, so markers at one position keep their list order: the last of them is the verse found
// there, and those before it get empty windows.
QList<TranslationVerseMarker> byPosition(QList<TranslationVerseMarker> markers) {
    std::stable_sort(markers.begin(), markers.end(),
                     [](const auto& a, const auto& b) { return a.positionMs < b.positionMs; });
    return markers;
}

std::optional<TimeRange> leadInAround(const QList<TranslationVerseMarker>& markers,
                                      microseconds total, microseconds position) {
    if (markers.isEmpty()) {
        return std::nullopt;
    }
    // The lead-in ends at the first marker, or at the end of the take when that marker lies beyond
    // it.
    const qint64 endMs =
        std::min(byPosition(markers).constFirst().positionMs, wholeMilliseconds(total));
    if (endMs <= 0 || wholeMilliseconds(position) >= endMs) {
        return std::nullopt;
    }
    return TimeRange{.end = milliseconds(endMs)};
}

} // namespace

std::optional<int> verseAtPosition(const QList<TranslationVerseMarker>& markers,
                                   microseconds position) {
    std::optional<int> verse;
    // The last marker at or before the position wins. For a range of 3–5 the result is 3, its
    // first verse.
    for (const auto& marker : byPosition(markers)) {
        if (marker.positionMs <= wholeMilliseconds(position)) {
            verse = marker.verseStart;
        }
    }
    return verse;
}

std::optional<TimeRange> verseWindowForMarker(const QList<TranslationVerseMarker>& markers,
                                              int verse, microseconds total) {
    const auto marker = markerForVerse(markers, verse);
    if (!marker) {
        return std::nullopt;
    }
    const auto sorted = byPosition(markers);
    const qsizetype next = sorted.indexOf(*marker) + 1;
    // A marker can lie past the end, where a recording came out shorter than it was counted, or
    // before the start in a take from elsewhere; the audio of a verse never does.
    // Held in milliseconds first: a stored position may be any 64-bit count of them, which no
    // count of microseconds holds.
    const microseconds end = std::max(total, microseconds::zero());
    // Rounded up to whole milliseconds and then cut to the exact end: in a take of 10000.4 ms, a
    // marker at 20000 becomes 10001 and then 10000.4. Rounding down would lose the last fraction.
    const auto inTake = [end](qint64 positionMs) {
        return std::min(microseconds(milliseconds(std::clamp<qint64>(
                            positionMs, 0, std::chrono::ceil<milliseconds>(end).count()))),
                        end);
    };
    return TimeRange{.start = inTake(marker->positionMs),
                     .end = next < sorted.size() ? inTake(sorted[next].positionMs) : end};
}

WaveformHoldResult resolveWaveformHold(const QList<TranslationVerseMarker>& markers,
                                       microseconds total, std::optional<int> verseAnchor,
                                       microseconds position) {
    const auto verse = verseAtPosition(markers, position);
    if (!verse) {
        const auto leadIn = leadInAround(markers, total, position);
        // Outside the lead-in nothing is selected and only the cursor moves.
        return leadIn ? WaveformHoldResult{.selection = leadIn}
                      : WaveformHoldResult{.cursor = position};
    }
    const auto held = verseWindowForMarker(markers, *verse, total);
    // The first hold selects its verse and makes it the anchor.
    if (!verseAnchor) {
        return {.selection = held, .verseAnchor = held ? verse : std::nullopt};
    }
    const auto anchored = verseWindowForMarker(markers, *verseAnchor, total);
    // If either verse has no window, nothing is selected and the anchor is kept.
    if (!held || !anchored) {
        return {.verseAnchor = verseAnchor};
    }
    // The second hold selects from the earlier start to the later end, whichever verse came first:
    // windows of 0–4 s and 9–12 s give 0–12 s, with all that lies between. No anchor is returned,
    // so the next hold begins anew.
    return {.selection = TimeRange{.start = std::min(anchored->start, held->start),
                                   .end = std::max(anchored->end, held->end)}};
}

} // namespace orvel
