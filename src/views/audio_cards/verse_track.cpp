/*
 * Answers which verse a moment falls in and what stretch of time a selection covers. The lookups
 * expect the markers in order of offset, as sortTrackLabelsByOffset leaves them; labels with equal
 * offsets keep their given order.
 */
#include "views/audio_cards/verse_track.h"

#include <algorithm>

namespace orvel {

QList<TrackLabel> sortTrackLabelsByOffset(QList<TrackLabel> labels) {
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.offsetMs < b.offsetMs; });
    return labels;
}

std::optional<int> verseIndexAt(const VerseTrack& track, qint64 ms) {
    // Finds the first marker that starts after the moment; the one before it holds the moment.
    // With offsets 0, 4000 and 9000, 4000 gives index 1.
    const auto after = std::ranges::upper_bound(track.markers, ms, {}, &TrackLabel::offsetMs);
    if (track.durationMs < 1 || after == track.markers.begin()) {
        return std::nullopt;
    }
    return static_cast<int>(after - track.markers.begin()) - 1;
}

std::optional<MarkerRange> selectedMarkers(const VerseTrack& track) {
    if (!track.selectedVerses) {
        return std::nullopt;
    }
    const auto [a, b] = *track.selectedVerses;
    // The ends may come in either order, as when a selection is dragged backwards.
    const MarkerRange range{.first = std::min(a, b), .last = std::max(a, b)};
    return range.isWithin(track.markers.size()) ? std::optional(range) : std::nullopt;
}

std::optional<TrackTimeRange> selectedStretch(const VerseTrack& track) {
    if (track.durationMs < 1) {
        return std::nullopt;
    }
    // A selected time wins over selected verses. In a track of 10000, 12000 to 3000 becomes 3000
    // to 10000.
    if (track.selectedTime) {
        const auto [a, b] = *track.selectedTime;
        return TrackTimeRange{.startMs = std::clamp<qint64>(std::min(a, b), 0, track.durationMs),
                              .endMs = std::clamp<qint64>(std::max(a, b), 0, track.durationMs)};
    }
    const auto verses = selectedMarkers(track);
    if (!verses) {
        return std::nullopt;
    }
    // A verse lasts until the next marker, and the last one until the end of the track.
    const qsizetype next = verses->last + 1;
    return TrackTimeRange{.startMs = track.markers[verses->first].offsetMs,
                          .endMs = next < track.markers.size() ? track.markers[next].offsetMs
                                                               : track.durationMs};
}

} // namespace orvel
