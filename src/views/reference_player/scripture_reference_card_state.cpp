/*
 * Maps a snapshot of the player to the state the card draws, keeping nothing between calls.
 */
#include "views/reference_player/scripture_reference_card_state.h"

namespace orvel {

ScriptureCardState scriptureReferenceCardState(const ScripturePlayerView& view) {
    const bool playing = view.playerState == PlayerState::playing;
    const bool paused = view.playerState == PlayerState::paused;
    const bool active = playing || paused;
    const bool knowsLength = view.duration.count() > 0;
    std::chrono::milliseconds duration{};
    // With duration 0 and total 90 s, a closed card gets 0 and an open one 90 s; with duration 80
    // s both get 80 s.
    if (knowsLength) {
        duration = view.duration;
    } else if (view.isExpanded) {
        duration = view.total;
    }
    // The position is zeroed for a card that is both stopped and closed.
    return {.isActive = active,
            .isPlaying = playing,
            .isPaused = paused,
            .position = active || view.isExpanded ? view.position : std::chrono::milliseconds(),
            .duration = duration,
            .isExpanded = view.isExpanded,
            .speed = view.speed,
            .selectedVerses = view.selection.verses,
            .selectedTime = view.selection.time,
            .showText = view.showText,
            .voiceMissing = view.voiceMissing};
}

} // namespace orvel
