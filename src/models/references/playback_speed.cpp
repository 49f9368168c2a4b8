/*
 * Steps through the playback speeds, formats them, and decides whether playback should start over
 * because it stands at the end.
 */
#include "models/references/playback_speed.h"

#include <QLocale>

#include <algorithm>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto nearEndMargin = 200ms;

} // namespace

double nextPlaybackSpeed(double rate) {
    // Matches exactly, so a rate that is not in the list goes to 1.0; the last speed wraps round
    // to the first.
    const auto* current = std::ranges::find(playbackSpeeds, rate);
    if (current == playbackSpeeds.end()) {
        return 1.0;
    }
    return current + 1 == playbackSpeeds.end() ? playbackSpeeds.front() : *(current + 1);
}

QString formatSpeed(double rate) {
    return QString::number(rate, 'f', QLocale::FloatingPointShortest) + u'x';
}

void persistThenApplyRate(double currentRate, const RateChange& change) {
    const double next = nextPlaybackSpeed(currentRate);
    // Saved even when `applyIf` then refuses; without an `applyIf` the rate is always applied.
    change.persist(next);
    if (!change.applyIf || change.applyIf()) {
        change.apply(next);
    }
}

bool isAtOrNearAudioEnd(std::chrono::microseconds position, std::chrono::microseconds total) {
    // Five seconds count as ended from 4.8 s on, but audio of 200 ms or less only at its full
    // length.
    return total > 0us && position >= (total > nearEndMargin ? total - nearEndMargin : total);
}

std::chrono::milliseconds replaySafeStartPosition(std::chrono::milliseconds position,
                                                  std::chrono::milliseconds total) {
    // A length that came with a take from elsewhere may be more than microseconds can count.
    constexpr auto countable =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds::max());
    // Only the comparison uses the limited values; the position is returned unchanged.
    return isAtOrNearAudioEnd(std::clamp(position, -countable, countable),
                              std::clamp(total, -countable, countable))
               ? 0ms
               : position;
}

} // namespace orvel
