/*
 * Looks up a stage's mark in an array ordered by stage and builds the icon view from it.
 */
#include "views/status/community_stage_icon.h"

namespace orvel {

Icon communityStageMark(int stage) {
    constexpr Icon marks[] = {Icon::Diversity3, Icon::Handshake,         Icon::HolidayVillage,
                              Icon::OldTabler,  Icon::VolunteerActivism, Icon::GavelTabler};
    // Stage 1 gives `marks[0]` and stage 6 `marks[5]`; 0 and 7 give none.
    return stage >= 1 && stage <= std::ssize(marks) ? marks[stage - 1] : Icon::None;
}

CommunityStageIcon::CommunityStageIcon(int stage, int size, const QColor& color)
    : IconView({.icon = communityStageMark(stage),
                .size = communityStageMark(stage) == Icon::None ? 0 : size,
                .color = color}) {}

} // namespace orvel
