#pragma once

#include "platform/audio/audio_player.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_player/track_selection.h"

#include <chrono>

namespace orvel {

/// Where the player stands on a Bible passage, as its card is drawn from it.
struct ScripturePlayerView {
    PlayerState playerState = PlayerState::stopped;
    bool isExpanded = false;
    std::chrono::milliseconds position{};
    /// What the player last knew of the length; zero before it played the passage.
    std::chrono::milliseconds duration{};
    /// The passage's own length, or the spoken one's when it is read aloud.
    std::chrono::milliseconds total{};
    double speed = 1;
    bool showText = true;
    bool voiceMissing = false;
    TrackSelection selection;
};

/// The player's scripture card as the player stands. Unlike a card of the study list, a closed
/// card that is not playing shows the length the player last knew; one that never played shows
/// none until it is opened, and then the passage's.
[[nodiscard]] ScriptureCardState scriptureReferenceCardState(const ScripturePlayerView& view);

} // namespace orvel
