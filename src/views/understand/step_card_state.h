#pragma once

#include "views/reference_cards/step_card.h"
#include "views/understand/study_guide_section.h"

namespace orvel {

/// Where a step card's player, or its reading aloud, stands as the card shows it: a recording
/// shows its place and length only while it plays or is paused, and the text shows whenever the
/// step cannot be heard.
[[nodiscard]] StepCardState stepCardState(const StepPlayback& playback,
                                          const InlineReadingState& reading,
                                          const UnderstandConditions& conditions,
                                          StepHearing hearing);

} // namespace orvel
