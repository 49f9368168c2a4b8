#include "models/recording/timeline_map.h"

#include <algorithm>

namespace orvel {

using std::chrono::microseconds;
using std::chrono::milliseconds;

void TimelineMap::addSegment(microseconds lengthBefore, microseconds lengthAfter) {
    _segments.append({lengthBefore, lengthAfter});
}

qint64 TimelineMap::map(qint64 positionMs) const {
    microseconds offset = milliseconds{positionMs};
    microseconds startAfter{};
    for (const auto& segment : _segments) {
        if (offset < segment.before || &segment == &_segments.last()) {
            const auto end = std::chrono::floor<milliseconds>(startAfter + segment.after);
            const auto moved = std::chrono::round<milliseconds>(startAfter + offset);
            return std::clamp(moved, milliseconds{}, end).count();
        }
        offset -= segment.before;
        startAfter += segment.after;
    }
    return positionMs;
}

} // namespace orvel
