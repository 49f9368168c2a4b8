#pragma once

#include <QList>

#include <chrono>

namespace orvel {

/// Moves positions, segment by segment, onto a timeline on which the segments have other lengths.
/// A position is found among the segments by halving, as a take may hold tens of thousands of
/// segments and of markers.
class TimelineMap {
public:
    void addSegment(std::chrono::microseconds lengthBefore, std::chrono::microseconds lengthAfter);

    /// A position keeps its distance from the start of its segment, as far as that still reaches.
    /// The last segment takes everything beyond the end. A map without segments moves nothing.
    [[nodiscard]] qint64 map(qint64 positionMs) const;

    /// For verse markers and term marks.
    template <typename Mark>
    [[nodiscard]] QList<Mark> mapAll(QList<Mark> marks) const {
        for (Mark& mark : marks) {
            mark.positionMs = static_cast<decltype(mark.positionMs)>(map(mark.positionMs));
        }
        return marks;
    }

private:
    struct Segment {
        std::chrono::microseconds startBefore;
        std::chrono::microseconds startAfter;
        std::chrono::microseconds after;
        /// The farthest that this segment or any before it reaches on the timeline before, in
        /// whole milliseconds: a position belongs to the first segment that reaches past it.
        std::chrono::milliseconds reach;
    };

    QList<Segment> _segments;
    std::chrono::microseconds _endBefore{};
    std::chrono::microseconds _endAfter{};
};

} // namespace orvel
