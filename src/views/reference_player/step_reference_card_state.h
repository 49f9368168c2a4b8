#pragma once

#include "platform/audio/audio_player.h"
#include "services/reference_playback/inline_reading_state.h"
#include "views/audio_cards/verse_track.h"
#include "views/reference_cards/step_card.h"

#include <chrono>
#include <optional>

namespace orvel {

/// Where the player stands on a study step, as its card is drawn from it.
struct StepPlayerView {
    /// Heard from its recording; otherwise read aloud in place.
    bool playsRecording = false;
    PlayerState playerState = PlayerState::stopped;
    bool isExpanded = false;
    std::chrono::milliseconds position{};
    std::chrono::milliseconds duration{};
    std::optional<TrackTimeRange> stretch;
    /// How the reading of the step stands, when it is read aloud.
    InlineReadingState reading;
    double speed = 1;
    bool showText = true;
};

/// The player's step card as the player stands. Unlike a card of the study list, an open card
/// shows its recording's place and length when it is not playing; a step read aloud shows none.
[[nodiscard]] StepCardState stepReferenceCardState(const StepPlayerView& view);

} // namespace orvel
