/*
 * Formats audio positions as minutes and seconds: milliseconds are first cut to whole seconds,
 * which are then clamped and printed.
 */
#include "utils/clock_label.h"

#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

// The cast drops the odd 999 ms: 5,999,999,999 ms become 5,999,999 s, shown as 99999:59.
constexpr qint64 maxShownSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(longestAudioLength).count();

} // namespace

QString formatAudioPosition(std::chrono::milliseconds position) {
    return formatAudioPositionMs(position.count());
}

QString formatAudioPositionMs(qint64 positionMs) {
    return formatAudioSeconds(std::max<qint64>(positionMs, 0) / 1000);
}

QString formatAudioSeconds(qint64 seconds) {
    const qint64 shown = std::clamp<qint64>(seconds, 0, maxShownSeconds);
    return QString::number(shown / 60) + u':' + zeroPadded(shown % 60, 2);
}

} // namespace orvel
