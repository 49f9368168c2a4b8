#include "models/recording/timeline_map.h"

#include <algorithm>

namespace orvel {

using std::chrono::microseconds;
using std::chrono::milliseconds;

void TimelineMap::addSegment(microseconds lengthBefore, microseconds lengthAfter) {
    _segments.append({lengthBefore, lengthAfter});
}

qint64 TimelineMap::map(qint64 positionMs) const {
    const milliseconds position{positionMs};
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
