#pragma once

#include <QtGlobal>

#include <chrono>

namespace orvel {

/// Every take is AAC-LC at this rate, in one channel.
constexpr int takeSampleRate = 48'000;
constexpr int takeBitRate = 128'000;
constexpr qint64 samplesPerAacFrame = 1024;

/// The time that `samples` samples of a take last, to the nearest microsecond.
[[nodiscard]] constexpr std::chrono::microseconds durationOfSamples(qint64 samples) {
    return std::chrono::microseconds{(samples * 1'000'000 + takeSampleRate / 2) / takeSampleRate};
}

/// The nearest whole number of samples; the exact inverse of `durationOfSamples`.
[[nodiscard]] constexpr qint64 samplesIn(std::chrono::microseconds duration) {
    return (duration.count() * takeSampleRate + 500'000) / 1'000'000;
}

/// Audio shorter than this cannot be played.
constexpr auto aacFrameDuration = durationOfSamples(samplesPerAacFrame);

/// The whole milliseconds in a duration, as markers and take records count time.
[[nodiscard]] constexpr qint64 wholeMilliseconds(std::chrono::microseconds duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

} // namespace orvel
