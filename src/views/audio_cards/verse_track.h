#pragma once

#include "models/key_terms/take_term_mark.h"
#include "views/audio_cards/verse_track_labels.h"

#include <chrono>

namespace orvel {

/// A marker on a progress track.
struct TrackLabel {
    QString label;
    qint64 offsetMs = 0;

    bool operator==(const TrackLabel&) const = default;
};

/// Ties keep their order.
[[nodiscard]] QList<TrackLabel> sortTrackLabelsByOffset(QList<TrackLabel> labels);

struct TrackTimeRange {
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const TrackTimeRange&) const = default;
};

/// What a progress track shows, apart from the position. Every index, here and in the track's
/// actions, counts the markers in order of offset.
struct VerseTrack {
    /// Below 1, the track takes no input.
    qint64 durationMs = 0;
    QList<TrackLabel> markers;
    /// Both selections may be given in either order.
    std::optional<MarkerRange> selectedVerses;
    /// Comes before `selectedVerses`.
    std::optional<TrackTimeRange> selectedTime;
    QList<TakeTermMark> termMarks;

    bool operator==(const VerseTrack&) const = default;
};

// These expect the markers in order of offset.

/// The last marker at or before `ms`.
[[nodiscard]] std::optional<int> verseIndexAt(const VerseTrack& track, qint64 ms);
/// The selected verses in ascending order, if they are on the track.
[[nodiscard]] std::optional<MarkerRange> selectedMarkers(const VerseTrack& track);
/// The stretch that either kind of selection covers.
[[nodiscard]] std::optional<TrackTimeRange> selectedStretch(const VerseTrack& track);

} // namespace orvel
