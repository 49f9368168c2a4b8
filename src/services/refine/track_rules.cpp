/*
 * Maps between times, marker indexes and positions on a take's track, and works out what a tap or
 * long press there refers to. The functions keep no state: the anchor of a long press travels
 * inside the returned selection, and the caller passes it back with the next press. Marker lookups
 * are binary searches, so the offsets must be sorted.
 */
#include "services/refine/track_rules.h"

#include "l10n/app_localizations.h"
#include "models/references/verse_window.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace orvel {

namespace {

constexpr double markerReachPx = 24;

} // namespace

QList<qint64> markerOffsets(const QList<TranslationVerseMarker>& markers) {
    QList<qint64> offsets;
    std::ranges::transform(markers, std::back_inserter(offsets),
                           &TranslationVerseMarker::positionMs);
    return offsets;
}

double trackXOf(qint64 ms, double zoom) {
    // The zoom is the width of one second: 1500 ms at zoom 40 lies at 60.
    return static_cast<double>(ms) / 1000 * zoom;
}

std::optional<int> markerIndexAt(const QList<qint64>& offsets, qint64 ms) {
    // With offsets 0, 4000 and 9000, a time of 4000 has passed two markers and gives index 1. Of
    // markers at the same moment, the last is found.
    const auto passed = static_cast<int>(std::ranges::upper_bound(offsets, ms) - offsets.begin());
    return passed > 0 ? std::optional(passed - 1) : std::nullopt;
}

std::optional<int> markerNearTap(const QList<qint64>& offsets, qint64 durationMs, double x,
                                 double zoom) {
    const auto distance = [&](int index) { return std::abs(trackXOf(offsets[index], zoom) - x); };
    auto playable =
        std::views::iota(0, static_cast<int>(offsets.size())) | std::views::filter([&](int index) {
            return verseWindowForIndex(offsets, index, durationMs).has_value();
        });
    const auto nearest = std::ranges::min_element(playable, {}, distance);
    // The end check comes first, since with no playable marker there is nothing to dereference.
    if (nearest == playable.end() || distance(*nearest) > markerReachPx) {
        return std::nullopt;
    }
    return *nearest;
}

std::optional<TrackSelection> selectionForHold(const QList<qint64>& offsets, qint64 durationMs,
                                               qint64 pressMs, std::optional<int> anchor) {
    if (offsets.isEmpty()) {
        return std::nullopt;
    }
    // A first marker past the end of the take would stretch the lead-in beyond the audio, hence
    // the smaller of the two.
    if (const qint64 leadInEnd = std::min(offsets.first(), durationMs); pressMs < leadInEnd) {
        return TrackSelection{.range = {0, leadInEnd}};
    }
    const auto pressed = markerIndexAt(offsets, pressMs);
    if (!pressed) {
        return std::nullopt;
    }
    // The first press on verse 4 selects it and leaves the anchor there. A second on verse 2
    // selects 2 to 4 and leaves no anchor, so a third press starts over with a single verse.
    const VerseRange verses{.first = std::min(*pressed, anchor.value_or(*pressed)),
                            .last = std::max(*pressed, anchor.value_or(*pressed)),
                            .anchor = anchor ? std::nullopt : pressed};
    const auto first = verseWindowForIndex(offsets, verses.first, durationMs);
    const auto last = verseWindowForIndex(offsets, verses.last, durationMs);
    if (!first || !last) {
        return std::nullopt;
    }
    return TrackSelection{.range = {first->startMs, last->endMs}, .verses = verses};
}

std::optional<QString> verseLabelsForRange(const QList<TranslationVerseMarker>& markers,
                                           TakeRange range, const AppLocalizations& l10n) {
    std::optional<TranslationVerseMarker> span;
    for (qsizetype index = 0; index < markers.size(); ++index) {
        const TranslationVerseMarker& marker = markers[index];
        // A marker covers the time up to the next one; the last has no next, so its end is put
        // just past the range. Merely touching does not count: with markers at 0, 4000 and 9000,
        // the range 4000–9000 names only the second.
        const qint64 coveredEnd =
            index + 1 < markers.size() ? markers[index + 1].positionMs : range.endMs + 1;
        if (marker.positionMs < range.endMs && range.startMs < coveredEnd) {
            span = {.verseStart = span ? span->verseStart : marker.verseStart,
                    .verseEnd = marker.lastVerse()};
        }
    }
    return span ? std::optional(l10n.versePrefix(span->label())) : std::nullopt;
}

} // namespace orvel
