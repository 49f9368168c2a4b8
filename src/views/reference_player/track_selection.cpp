/*
 * Turns what was picked on a reference into what a track draws: whole verses when both ends are
 * known, otherwise the picked time window, otherwise nothing.
 */
#include "views/reference_player/track_selection.h"

namespace orvel {

std::optional<TrackTimeRange> trackTimeRangeOf(const std::optional<VerseWindow>& window) {
    if (!window) {
        return std::nullopt;
    }
    return TrackTimeRange{window->startMs, window->endMs};
}

TrackSelection trackSelectionOf(const VerseRangeSelection& selection) {
    if (selection.first && selection.last) {
        return {.verses = MarkerRange{*selection.first, *selection.last}};
    }
    return {.time = trackTimeRangeOf(selection.range)};
}

} // namespace orvel
