#pragma once

#include <chrono>

namespace orvel {

/// The times after which a player gives up on a start, the same for every player. Tests shorten
/// them.
struct PlaybackTimings {
    /// A remote stream of scripture that reports no position within this time is dead.
    std::chrono::milliseconds streamStartLimit{6000};
    /// Reading aloud that the speech engine has not begun within this time is abandoned.
    std::chrono::milliseconds ttsStartLimit{2000};
    /// How often the estimated position of scripture read aloud moves.
    std::chrono::milliseconds ttsTickInterval{200};
};

} // namespace orvel
