/*
 * Maps the player's snapshot to the step card's state, from the speech reading or from the
 * recording.
 */
#include "views/reference_player/step_reference_card_state.h"

namespace orvel {

StepCardState stepReferenceCardState(const StepPlayerView& view) {
    StepCardState state{
        .isExpanded = view.isExpanded, .speed = view.speed, .showText = view.showText};
    // A reading returns early, leaving position, duration and selection at their defaults.
    if (!view.playsRecording) {
        state.isActive = view.reading.active;
        state.isPlaying = view.reading.playing;
        state.isPaused = view.reading.paused;
        return state;
    }
    state.isPlaying = view.playerState == PlayerState::playing;
    state.isPaused = view.playerState == PlayerState::paused;
    state.isActive = state.isPlaying || state.isPaused;
    // A stopped, closed card keeps the default position and length, while a picked stretch is
    // passed on regardless.
    if (state.isActive || state.isExpanded) {
        state.position = view.position;
        state.duration = view.duration;
    }
    state.selection = view.stretch;
    return state;
}

} // namespace orvel
