#pragma once

#include "models/key_terms/take_term_mark.h"

namespace orvel {

/// The height of the lane under a progress track.
inline constexpr int termMarkLaneHeight = 24;
inline constexpr double termMarkCaptionMaxWidth = 72;
/// Between a flag and its caption or count.
inline constexpr double termMarkTextGap = 2;

/// The indexes of the marks that share one flag. The first is the one drawn.
struct TermMarkGroup {
    QList<int> members;

    bool operator==(const TermMarkGroup&) const = default;
};

/// The part of a scrolled lane that is in view.
struct TermMarkScrollWindow {
    double offset = 0;
    double viewportWidth = 0;

    bool operator==(const TermMarkScrollWindow&) const = default;
};

/// In order of position, each with the marks that lie within 44 pixels of its first.
[[nodiscard]] QList<TermMarkGroup> termMarkGroups(const QList<TakeTermMark>& marks,
                                                  double pixelsPerSecond, double flagWidth);
[[nodiscard]] QList<TermMarkGroup> termMarkGroupsOneEach(const QList<TakeTermMark>& marks);
[[nodiscard]] QList<TakeTermMark> termMarkGroupMembers(const TermMarkGroup& group,
                                                       const QList<TakeTermMark>& marks);

/// The first of the nearest, when that is within `radius`.
[[nodiscard]] std::optional<int> nearestTermMarkIndex(const QList<double>& xs, double radius,
                                                      double x);
/// `xs` is indexed like the marks.
[[nodiscard]] std::optional<TermMarkGroup> nearestTermGroup(const QList<TermMarkGroup>& groups,
                                                            const QList<double>& xs, double x);

/// The left edge of a flag, which never sticks out of the lane.
[[nodiscard]] double termMarkDrawnLeft(double centerX, double laneWidth, double flagSize);

/// Where a caption `width` wide starts beside a flag drawn from `flagLeft`: before the flag in a
/// right-to-left interface, unless that would put it before the start of the take, else after it.
[[nodiscard]] double termMarkCaptionLeft(double flagLeft, double flagSize, double width,
                                         Qt::LayoutDirection direction);

/// For each mark, whether its caption stays clear of the other flags and of earlier captions.
/// `countRooms` holds, for the first mark of each group, the room its count takes when it stands
/// between the flag and the caption, which then moves past it.
[[nodiscard]] QList<bool> termMarkWordVisibility(const QList<double>& xs,
                                                 Qt::LayoutDirection direction,
                                                 const QList<double>& widths, double flagSize,
                                                 const QList<double>& countRooms = {});

/// Whether a group's count goes left of its flag, because it would be cut off on the right.
[[nodiscard]] bool termMarkCountGoesLeft(double flagLeft, double flagSize, double textWidth,
                                         double laneWidth, const TermMarkScrollWindow& window);
[[nodiscard]] double termMarkCountBoxWidth(double flagSize);

/// What a screen reader says for a flag: "grace 1:05".
[[nodiscard]] QString termMarkFlagSemanticsLabel(const TakeTermMark& mark);
[[nodiscard]] QString termMarkFlagKey(const TakeTermMark& mark);

} // namespace orvel
