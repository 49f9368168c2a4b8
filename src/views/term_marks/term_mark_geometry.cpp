/*
 * Computes, without keeping state, which marks share a flag, which flag a tap means, and where
 * flags, captions and counts stand along a lane. Groups hold indexes into the caller's list of
 * marks, and the x positions, widths and count rooms are indexed the same way, so a caller must
 * keep those lists in step. Grouping works from time and zoom, while hit testing and caption
 * checks work from x positions the caller supplies. Collision checks sort indexes by position and
 * search them, leaving the lists themselves in their given order.
 */
#include "views/term_marks/term_mark_geometry.h"

#include "models/term_marks/term_mark_edits.h"

#include "utils/clock_label.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvel {
namespace {

// Also limits the count's box: two drawn flags of neighbouring groups start at least this far
// apart, and flag, count and gaps have to share that space.
constexpr double groupReachPx = 44;
// Half the reach, so the tap areas of two groups 44 pixels apart meet without covering each other.
constexpr double groupTapRadiusPx = 22;
constexpr double leastCountWidthPx = 8;

struct Span {
    double left = 0;
    double right = 0;

    // Spans that just touch do not overlap: 0 to 10 and 10 to 20 are clear of each other.
    [[nodiscard]] bool overlaps(const Span& other) const {
        return right > other.left && left < other.right;
    }
};

// Equal keys keep their index order, so marks at one position stay in the order of the list.
template <typename KeyOf>
QList<int> indexesOrderedBy(qsizetype count, KeyOf keyOf) {
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });
    return order;
}

// 1500 ms at 20 pixels per second gives 30. A zoom that is zero, negative or not finite puts every
// mark at 0, which makes them one group.
double groupX(qint64 positionMs, double pixelsPerSecond) {
    if (!std::isfinite(pixelsPerSecond) || pixelsPerSecond <= 0) {
        return 0;
    }
    return static_cast<double>(std::max<qint64>(positionMs, 0)) * pixelsPerSecond / 1000;
}

/// Beside the flag, or past a count that stands between them: the span covers both places.
Span captionSpan(double x, double width, double flagSize, Qt::LayoutDirection direction,
                 double countRoom) {
    const double drawn = std::min(width, termMarkCaptionMaxWidth);
    const double flagLeft = x - flagSize / 2;
    const double left = termMarkCaptionLeft(flagLeft, flagSize, drawn, direction);
    // For a flag 18 wide centred at 100, a caption 30 wide and a count room of 12, the span is 111
    // to 153 after the flag, or 47 to 89 before it.
    return left < flagLeft ? Span{.left = left - countRoom, .right = left + drawn}
                           : Span{.left = left, .right = left + drawn + countRoom};
}

} // namespace

QList<TermMarkGroup> termMarkGroups(const QList<TakeTermMark>& marks, double pixelsPerSecond,
                                    double flagWidth) {
    if (!std::isfinite(flagWidth) || flagWidth < 0) {
        return {};
    }
    QList<TermMarkGroup> groups;
    double anchorX = 0;
    for (const int index :
         indexesOrderedBy(marks.size(), [&](int i) { return marks[i].positionMs; })) {
        const double x = groupX(marks[index].positionMs, pixelsPerSecond);
        // The distance is taken from the group's first mark, not from the previous one: marks at
        // 0, 40 and 50 pixels give a group of two and a new group at 50. Writing the test as a
        // negation also starts a new group when the difference is not a number.
        if (groups.isEmpty() || !(x - anchorX < groupReachPx)) {
            groups.emplaceBack();
            anchorX = x;
        }
        groups.last().members.append(index);
    }
    return groups;
}

// Groups follow the order of `marks`, not of position.
QList<TermMarkGroup> termMarkGroupsOneEach(const QList<TakeTermMark>& marks) {
    QList<TermMarkGroup> groups;
    groups.reserve(marks.size());
    for (int index = 0; index < marks.size(); ++index) {
        groups.append({.members = {index}});
    }
    return groups;
}

// Indexes outside `marks` are skipped, so the result can be shorter than the group, or empty.
QList<TakeTermMark> termMarkGroupMembers(const TermMarkGroup& group,
                                         const QList<TakeTermMark>& marks) {
    QList<TakeTermMark> members;
    for (const int index : group.members) {
        if (index >= 0 && index < marks.size()) {
            members.append(marks[index]);
        }
    }
    return members;
}

std::optional<int> nearestTermMarkIndex(const QList<double>& xs, double radius, double x) {
    std::optional<int> nearest;
    double least = radius;
    for (int index = 0; index < xs.size(); ++index) {
        const double distance = std::abs(xs[index] - x);
        // The first candidate may lie exactly at the radius, while later ones must be strictly
        // nearer, so the lower index wins a tie: with positions 10 and 54, radius 22 and x 32,
        // index 0 is returned.
        if (std::isfinite(distance) && (nearest ? distance < least : distance <= least)) {
            nearest = index;
            least = distance;
        }
    }
    return nearest;
}

std::optional<TermMarkGroup> nearestTermGroup(const QList<TermMarkGroup>& groups,
                                              const QList<double>& xs, double x) {
    QList<double> anchors;
    for (const auto& group : groups) {
        // A group without a usable first member gets NaN, which the search passes over. Leaving it
        // out instead would shift the later anchors away from their groups.
        anchors.append(xs.value(group.members.value(0, -1), qQNaN()));
    }
    const auto nearest = nearestTermMarkIndex(anchors, groupTapRadiusPx, x);
    return nearest ? std::optional(groups[*nearest]) : std::nullopt;
}

double termMarkDrawnLeft(double centerX, double laneWidth, double flagSize) {
    const double left = centerX - flagSize / 2;
    if (!(flagSize > 0) || !std::isfinite(left)) {
        return 0;
    }
    // The inner maximum keeps the upper bound from falling below zero in a lane narrower than the
    // flag, as std::clamp needs ordered bounds. In a lane of 300, an 18 pixel flag centred at 295
    // moves from 286 to 282.
    return std::clamp(left, 0.0, std::max(0.0, laneWidth - flagSize));
}

double termMarkCaptionLeft(double flagLeft, double flagSize, double width,
                           Qt::LayoutDirection direction) {
    // In a right-to-left interface, a caption 30 wide fits before a flag at 50, starting at 18.
    // For a flag at 20 it would start at -12, so it goes after the flag.
    const double before = flagLeft - termMarkTextGap - width;
    return direction == Qt::RightToLeft && before >= 0 ? before
                                                       : flagLeft + flagSize + termMarkTextGap;
}

QList<bool> termMarkWordVisibility(const QList<double>& xs, Qt::LayoutDirection direction,
                                   const QList<double>& widths, double flagSize,
                                   const QList<double>& countRooms) {
    const qsizetype count = std::min(xs.size(), widths.size());
    const auto hasCaption = [&](int index) { return widths[index] > 0 && flagSize > 0; };
    const auto captionOf = [&](int index) {
        // Marks past the end of `countRooms` get a room of 0, which is how the default empty list
        // works.
        return captionSpan(xs[index], widths[index], flagSize, direction, countRooms.value(index));
    };
    const auto xOf = [&xs](int index) { return xs[index]; };
    const QList<int> order = indexesOrderedBy(count, xOf);
    // A flag meets a caption when its centre lies within half a flag of it: where flags crowd, the
    // search goes straight to them rather than past every neighbour.
    const auto meetsAFlag = [&](int index, const Span& caption) {
        auto other = std::ranges::upper_bound(order, caption.left - flagSize / 2, {}, xOf);
        for (; other != order.end() && xs[*other] < caption.right + flagSize / 2; ++other) {
            if (*other != index) {
                return true;
            }
        }
        return false;
    };

    // Only near neighbours can collide, which keeps a long take from comparing every pair.
    const double widestRoom = countRooms.isEmpty() ? 0 : *std::ranges::max_element(countRooms);
    const double reach = flagSize + termMarkTextGap + termMarkCaptionMaxWidth + widestRoom;
    const auto meetsAnEarlierCaption = [&](int index, const Span& caption) {
        return std::any_of(
            std::ranges::lower_bound(order, xs[index] - reach, {}, xOf),
            std::ranges::upper_bound(order, xs[index] + reach, {}, xOf), [&](int other) {
                // Earlier means lower in the list, not further left, and such a caption blocks
                // this one whether or not it is itself shown.
                return other < index && hasCaption(other) && captionOf(other).overlaps(caption);
            });
    };
    // Entries start as false, so a mark without a caption stays hidden.
    QList<bool> visible(count);
    for (int index = 0; index < count; ++index) {
        if (hasCaption(index)) {
            const Span caption = captionOf(index);
            visible[index] = !meetsAFlag(index, caption) && !meetsAnEarlierCaption(index, caption);
        }
    }
    return visible;
}

bool termMarkCountGoesLeft(double flagLeft, double flagSize, double textWidth, double laneWidth,
                           const TermMarkScrollWindow& window) {
    if (!(textWidth > 0)) {
        return false;
    }
    const double textRight = flagLeft + flagSize + termMarkTextGap + textWidth;
    if (!(window.viewportWidth > 0)) {
        return textRight > laneWidth;
    }
    const double windowRight = window.offset + window.viewportWidth;
    // A flag wholly past the window's right edge keeps its count on the right. With the window
    // ending at 500, an 18 pixel flag at 470 and text 14 wide, the text would end at 504, so it
    // goes left. The half pixel absorbs rounding.
    return flagLeft < windowRight && (textRight > laneWidth || textRight > windowRight + 0.5);
}

double termMarkCountBoxWidth(double flagSize) {
    // An 18 pixel flag leaves 44 - 18 - 4 = 22. A 36 pixel flag would leave 4, so the least width
    // of 8 applies.
    return std::max(leastCountWidthPx, groupReachPx - flagSize - 2 * termMarkTextGap);
}

QString termMarkFlagSemanticsLabel(const TakeTermMark& mark) {
    const QString word = shownTermWord(mark.sourceLabel);
    const QString clock = formatAudioPositionMs(mark.positionMs);
    return word.isEmpty() ? clock : word + u' ' + clock;
}

QString termMarkFlagKey(const TakeTermMark& mark) {
    return u"term-flag-"_s + mark.termId + u'-' + QString::number(mark.positionMs);
}

} // namespace orvel
