#include "models/recording/timeline_map.h"

#include <algorithm>

namespace orvel {

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

/// Beyond the end of any timeline, and near enough to zero that it still fits in microseconds.
constexpr qint64 farthestPositionMs = qint64(1) << 50;

} // namespace

void TimelineMap::addSegment(microseconds lengthBefore, microseconds lengthAfter) {
    _segments.append({lengthBefore, lengthAfter});
}

qint64 TimelineMap::map(qint64 positionMs) const {
    const milliseconds position{std::clamp(positionMs, -farthestPositionMs, farthestPositionMs)};
    microseconds startBefore{};
    microseconds startAfter{};
    for (const auto& segment : _segments) {
        // Positions are cut down to whole milliseconds, so one that was put at the start of the
        // next segment may lie just short of it.
        const auto endBefore = std::chrono::floor<milliseconds>(startBefore + segment.before);
        if (position < endBefore || &segment == &_segments.last()) {
            const auto end = std::chrono::floor<milliseconds>(startAfter + segment.after);
            const auto moved =
                std::chrono::round<milliseconds>(startAfter + position - startBefore);
            return std::clamp(moved, milliseconds{}, end).count();
        }
        startBefore += segment.before;
        startAfter += segment.after;
    }
    return positionMs;
}

} // namespace orvel
