#pragma once

#include "views/reference_cards/step_card.h"
#include "views/understand/study_guide_section.h"
#include "views/understand/understand_conditions.h"

namespace orvel {

/// How a study step is heard on its card.
struct StepHearing {
    /// Its recording is played; else its text is read aloud.
    bool audioMode = false;
    /// A voice can read its text aloud.
    bool voice = false;
    /// Shown in the focus view, which is always open.
    bool focused = false;
    bool isPinned = false;
};

/// Where a step card's player, or its reading aloud, stands as the card shows it: a recording
/// shows its place and length only while it plays or is paused, and the text shows whenever the
/// step cannot be heard.
[[nodiscard]] StepCardState stepCardState(const StepPlayback& playback,
                                          const ReadAloudView& reading,
                                          const UnderstandConditions& conditions,
                                          StepHearing hearing);

} // namespace orvel
