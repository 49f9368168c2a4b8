#pragma once

#include <QList>

#include <chrono>

namespace orvel {

/// Moves positions, segment by segment, onto a timeline on which the segments have other lengths.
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
    struct Lengths {
        std::chrono::microseconds before;
        std::chrono::microseconds after;
    };

    QList<Lengths> _segments;
};

} // namespace orvel
