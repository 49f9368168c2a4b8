#include "views/reference_player/scripture_reference_card.h"

#include "services/speech/tts_service.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_player/reference_audio_player.h"

namespace orvel {

namespace {
constexpr int seekSeconds = 5;
}

ScriptureReferenceCard::ScriptureReferenceCard(ReferenceAudioPlayer& player)
    : ScriptureReferenceCard(
          player, new ScriptureCard(player.ui(), player.clock(), player.options().openCopyright)) {}

ScriptureReferenceCard::ScriptureReferenceCard(ReferenceAudioPlayer& player, ScriptureCard* card)
    : ReferenceCard(player, card), _card(card) {
    // Whether a voice can read the passage decides what the card offers.
    connect(&player.controller().tts(), &TtsService::voicesChanged, this,
            &ScriptureReferenceCard::refresh);
    refresh();
}

void ScriptureReferenceCard::refresh() {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    const ReferenceAudio& reference = controller.reference();
    const TtsService& tts = controller.tts();
    const bool ttsMode = controller.isScriptureTtsMode();
    std::optional<ScriptureTtsTimeline> timeline;
    if (ttsMode) {
        timeline = controller.scriptureTtsTimeline();
    }
    const bool voiceMissing =
        ttsMode &&
        (!tts.isReady() || !tts.hasVoiceForLocale(controller.scriptureTtsLocale(reference)));

    _card->setContent(
        {.passage = *reference.passage,
         .translationInfo = reference.translationInfo,
         .playbackMarkers = timeline ? std::optional(timeline->markers) : std::nullopt,
         .textDirection = controller.scriptureTextDirection(),
         .readAloud = ttsMode,
         .fillHeight = owner.options().fillsAvailableHeight});
    _card->setState(cardState(timeline, voiceMissing));
    _card->setActions(cardActions(ttsMode, voiceMissing));
}

ScriptureCardState
ScriptureReferenceCard::cardState(const std::optional<ScriptureTtsTimeline>& timeline,
                                  bool voiceMissing) {
    ReferenceAudioPlayerController& controller = player().controller();
    const bool expanded = controller.isExpanded();
    const bool playing = controller.playerState() == PlayerState::playing;
    const bool paused = controller.playerState() == PlayerState::paused;
    const bool active = playing || paused;
    const std::chrono::milliseconds total =
        timeline ? timeline->duration : controller.reference().passage->totalDuration();
    const std::chrono::milliseconds shownDuration =
        controller.duration().count() > 0 ? controller.duration()
                                          : (expanded ? total : std::chrono::milliseconds());
    ScriptureCardState state{
        .isActive = active,
        .isPlaying = playing,
        .isPaused = paused,
        .position = active || expanded ? controller.position() : std::chrono::milliseconds(),
        .duration =
            active && controller.duration().count() > 0 ? controller.duration() : shownDuration,
        .isExpanded = expanded,
        .speed = timeline ? controller.ttsSpeechRate() : controller.playbackRate(),
        .showText = controller.showText(),
        .voiceMissing = voiceMissing};
    const auto first = controller.verses().scriptureSelection().first;
    const auto last = controller.verses().scriptureSelection().last;
    if (first && last) {
        state.selectedVerses = MarkerRange{*first, *last};
    } else if (const auto& range = controller.verses().scriptureSelection().range) {
        state.selectedTime = TrackTimeRange{range->startMs, range->endMs};
    }
    return state;
}

ScriptureCardActions ScriptureReferenceCard::cardActions(bool ttsMode, bool voiceMissing) {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    VerseTrackActions track{
        .onSeek =
            [&owner](std::chrono::milliseconds at) {
                owner.run(owner.controller().transport().seekAbsolute(at));
            },
        .onMarkerTap =
            [&owner](int index) {
                owner.run(owner.controller().verses().navigateToScriptureVerse(index));
            },
        .onVerseLongPress =
            [&controller](int index) { controller.verses().handleScriptureVerseLongPress(index); },
        .onSelectionTap =
            [&controller] { controller.verses().clearScriptureVerseRangeSelection(); }};
    if (!ttsMode) {
        track.onRangeSelected = [&controller](qint64 start, qint64 end) {
            controller.verses().selectScriptureTimeRange(start, end);
        };
    }
    return {
        .onPlayPause = [&owner] { owner.runPlayAction(); },
        .onSeekBack =
            [&owner] { owner.run(owner.controller().transport().seekRelative(-seekSeconds)); },
        .onSeekForward =
            [&owner] { owner.run(owner.controller().transport().seekRelative(seekSeconds)); },
        .onSpeedTap = ttsMode ? Callback([&owner] {
            owner.run(owner.controller().transport().cycleScriptureTtsSpeed());
        })
                              : Callback([&owner] {
                                    owner.run(owner.controller().transport().cycleSpeed());
                                }),
        .onPreviousVerse =
            [&owner] { owner.run(owner.controller().verses().seekToAdjacentVerse(-1)); },
        .onNextVerse = [&owner] { owner.run(owner.controller().verses().seekToAdjacentVerse(1)); },
        .track = track,
        .onToggleText = controller.audioPossibleForActiveReference()
                            ? Callback([&controller] { controller.toggleShowText(); })
                            : Callback(),
        .onToggleExpanded = [&owner] { owner.toggleExpanded(); },
        .onChangeVoice = ttsMode && !controller.tts().voices().isEmpty() && !voiceMissing
                             ? Callback([&owner] { owner.showVoicePicker(); })
                             : Callback()};
}

void ScriptureReferenceCard::refreshPosition() {
    const ReferenceAudioPlayerController& controller = player().controller();
    const bool active = controller.playerState() == PlayerState::playing ||
                        controller.playerState() == PlayerState::paused;
    if (active || controller.isExpanded()) {
        _card->setPosition(controller.position());
    }
}

} // namespace orvel
