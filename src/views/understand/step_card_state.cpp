/*
 * Merges a step's playback, its inline reading and the conditions into the one value its card
 * shows, with separate paths for a recording and for reading aloud.
 */
#include "views/understand/step_card_state.h"

namespace orvel {

StepCardState stepCardState(const StepPlayback& playback, const InlineReadingState& reading,
                            const UnderstandConditions& conditions, StepHearing hearing) {
    const PreservedPlaybackState& view = playback.view;
    // With neither a recording nor a voice the text is forced on, whatever the user chose.
    const bool audible = hearing.audioMode || hearing.voice;
    StepCardState state{.isPinned = hearing.isPinned,
                        .isExpanded = hearing.focused || view.isExpanded,
                        .speed = conditions.playbackRate,
                        .showText = !audible || conditions.showStudyGuideText,
                        .isDownloading = playback.isDownloading,
                        .downloadProgress = playback.downloadProgress};
    // Reading aloud has no timeline here: position, duration and selection keep their defaults.
    if (!hearing.audioMode) {
        state.isActive = reading.active;
        state.isPaused = reading.paused;
        state.isPlaying = reading.playing;
        return state;
    }
    state.isPlaying = view.playerState == PlayerState::playing;
    state.isPaused = view.playerState == PlayerState::paused;
    state.isActive = state.isPlaying || state.isPaused;
    // A stopped recording may still have a saved place in view, which is not shown. Its selection
    // is passed on either way.
    if (state.isActive) {
        state.position = view.position;
        state.duration = view.duration;
    }
    state.selection = playback.range;
    return state;
}

} // namespace orvel
