/*
 * Works out what a scripture card shows from plain values, touching no widget and keeping no
 * state. One function gives the card's content, the other its changing side: playback, fold and
 * selection. Both take the playback and the focus flag, which must be the same for one card or the
 * halves disagree.
 */
#include "views/understand/scripture_card_state.h"

#include "l10n/display_text.h"

namespace orvel {

using std::chrono::milliseconds;

ScriptureCardContent scriptureCardContent(const ScriptureEntry& entry,
                                          const ScripturePlayback& playback, bool focused) {
    const ScripturePassage& passage = entry.passage;
    const QString language = entry.translationInfo ? entry.translationInfo->language : QString();
    return {.passage = passage,
            .translationInfo = entry.translationInfo,
            .playbackMarkers = playback.readAloud ? std::optional(playback.markers) : std::nullopt,
            .textDirection = contentTextDirection(language, passage.text),
            .isImmersive = focused,
            .expandOnPlay = true,
            .readAloud = playback.readAloud,
            .fillHeight = focused};
}

ScriptureCardState scriptureCardState(const ScripturePlayback& playback,
                                      const UnderstandConditions& conditions, bool isPinned,
                                      bool focused) {
    const PreservedPlaybackState& view = playback.view;
    const bool playing = view.playerState == PlayerState::playing;
    const bool paused = view.playerState == PlayerState::paused;
    // Paused counts as active, so a paused card keeps its position and duration even when closed.
    const bool active = playing || paused;
    const bool expanded = focused || view.isExpanded;

    // With a total of 90000 ms, an active player reporting 88000 gives 88000, and one still
    // reporting 0 leaves 90000. A closed, inactive card gets 0.
    milliseconds duration(playback.totalMs);
    if (active && view.duration.count() > 0) {
        duration = view.duration;
    } else if (!active && !expanded) {
        duration = {};
    }
    // Text can be hidden only if the passage can be heard; otherwise it shows whatever the user
    // chose.
    ScriptureCardState state{.isPinned = isPinned,
                             .isActive = active,
                             .isPlaying = playing,
                             .isPaused = paused,
                             .position = active || expanded ? view.position : milliseconds(),
                             .duration = duration,
                             .isExpanded = expanded,
                             .speed = playback.readAloud ? conditions.ttsSpeechRate
                                                         : conditions.playbackRate,
                             .showText = !canBeHeard(playback) || conditions.showScriptureText,
                             .voiceMissing = playback.readAloud && playback.voiceMissing};
    // Verses win over a time, but need both ends: a start alone falls through to the time.
    if (playback.selectedVerseStart && playback.selectedVerseEnd) {
        state.selectedVerses =
            MarkerRange{*playback.selectedVerseStart, *playback.selectedVerseEnd};
    } else if (playback.selectedTime) {
        state.selectedTime = playback.selectedTime;
    }
    return state;
}

} // namespace orvel
