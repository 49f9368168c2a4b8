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
    // Positions are cut down to whole milliseconds, so one that was put at the start of the next
    // segment may lie just short of it.
    const auto end = std::chrono::floor<milliseconds>(_endBefore + lengthBefore);
    const milliseconds reach = _segments.isEmpty() ? end : std::max(_segments.last().reach, end);
    _segments.append(
        {.startBefore = _endBefore, .startAfter = _endAfter, .after = lengthAfter, .reach = reach});
    _endBefore += lengthBefore;
    _endAfter += lengthAfter;
}

qint64 TimelineMap::map(qint64 positionMs) const {
    if (_segments.isEmpty()) {
        return positionMs;
    }
    const milliseconds position{std::clamp(positionMs, -farthestPositionMs, farthestPositionMs)};
    auto found = std::ranges::upper_bound(_segments, position, {}, &Segment::reach);
    if (found == _segments.end()) {
        --found;
    }
    const auto end = std::chrono::floor<milliseconds>(found->startAfter + found->after);
    const auto moved =
        std::chrono::round<milliseconds>(found->startAfter + position - found->startBefore);
    return std::clamp(moved, milliseconds{}, end).count();
}

} // namespace orvel
