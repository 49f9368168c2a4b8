#pragma once

#include "views/reference_cards/scripture_card.h"
#include "views/understand/scripture_section.h"

namespace orvel {

/// What a scripture card of the study list shows of its passage, as its player stands.
[[nodiscard]] ScriptureCardContent
scriptureCardContent(const ScriptureEntry& entry, const ScripturePlayback& playback, bool focused);

/// Where a scripture card's player stands as the card shows it. An idle, closed card shows no
/// length; an open or focused one shows the passage's; a card that plays or is paused shows the
/// player's own when it knows one.
[[nodiscard]] ScriptureCardState scriptureCardState(const ScripturePlayback& playback,
                                                    const UnderstandConditions& conditions,
                                                    bool isPinned, bool focused);

/// Audio can be heard: it is played, or read aloud by a voice the service has.
[[nodiscard]] inline bool canBeHeard(const ScripturePlayback& playback) {
    return !playback.readAloud || !playback.voiceMissing;
}

} // namespace orvel
