#pragma once

#include <QString>

#include <chrono>

namespace orvel {

/// A position or length as whole minutes and seconds: "0:07", "62:03". Never negative.
[[nodiscard]] QString formatAudioPosition(std::chrono::milliseconds position);
[[nodiscard]] QString formatAudioPositionMs(qint64 positionMs);

} // namespace orvel
