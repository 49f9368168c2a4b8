#pragma once

#include <QString>

#include <chrono>

namespace orvel {

/// The longest length that is shown, some 69 days: no recording is that long, so a longer one
/// comes from a damaged or hostile record, and five figures of minutes still fit a card.
inline constexpr std::chrono::milliseconds longestAudioLength{100'000LL * 60 * 1000 - 1};

/// A position or length as whole minutes and seconds: "0:07", "62:03". Never negative, and never
/// more than "99999:59", `longestAudioLength`.
[[nodiscard]] QString formatAudioPosition(std::chrono::milliseconds position);
[[nodiscard]] QString formatAudioPositionMs(qint64 positionMs);
/// The same for a length already in whole seconds.
[[nodiscard]] QString formatAudioSeconds(qint64 seconds);

} // namespace orvel
