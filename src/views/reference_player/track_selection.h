#pragma once

#include "models/references/verse_range_selection.h"
#include "views/audio_cards/verse_track.h"

// What the player has picked on a reference, in the form that its cards' tracks draw.

namespace orvel {

[[nodiscard]] std::optional<TrackTimeRange>
trackTimeRangeOf(const std::optional<VerseWindow>& window);

/// At most one of the two is set: verses picked as verses go before the stretch they span.
struct TrackSelection {
    std::optional<MarkerRange> verses;
    std::optional<TrackTimeRange> time;
};

[[nodiscard]] TrackSelection trackSelectionOf(const VerseRangeSelection& selection);

} // namespace orvel
