#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <functional>

namespace orvel {

constexpr std::array playbackSpeeds = {0.75, 1.0, 1.25, 1.5, 2.0};

/// The next in the cycle; normal speed after a rate that is not in it.
[[nodiscard]] double nextPlaybackSpeed(double rate);

/// "1x", "0.75x".
[[nodiscard]] QString formatSpeed(double rate);

/// What a speed button does with the rate that it moves on to.
struct RateChange {
    std::function<void(double)> persist;
    std::function<void(double)> apply;
    /// Asked after `persist`. Left empty, the rate is always applied.
    std::function<bool()> applyIf;
};

void persistThenApplyRate(double currentRate, const RateChange& change);

/// Whether so little is left that playing on would be pointless.
[[nodiscard]] bool isAtOrNearAudioEnd(std::chrono::microseconds position,
                                      std::chrono::microseconds total);

/// Where "play" starts: over again when the audio is at its end.
[[nodiscard]] std::chrono::milliseconds replaySafeStartPosition(std::chrono::milliseconds position,
                                                                std::chrono::milliseconds total);

} // namespace orvel
