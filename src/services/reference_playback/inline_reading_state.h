#pragma once

namespace orvel {

/// How a card shows the reading of its own text in place, on either tab.
struct InlineReadingState {
    bool active = false;
    bool paused = false;
    bool playing = false;

    bool operator==(const InlineReadingState&) const = default;
};

} // namespace orvel
