#pragma once

#include <QString>

#include <chrono>

namespace orvel {

/// A position or length as whole minutes and seconds: "0:07", "62:03". Never negative, and never
/// more than "99999:59": a length beyond that comes from a damaged or hostile record, and its
/// figures would only push the rest of the row aside.
[[nodiscard]] QString formatAudioPosition(std::chrono::milliseconds position);
[[nodiscard]] QString formatAudioPositionMs(qint64 positionMs);
/// The same for a length already in whole seconds.
[[nodiscard]] QString formatAudioSeconds(qint64 seconds);

} // namespace orvel
