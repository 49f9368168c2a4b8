#include "views/reference_player/scripture_reference_card.h"

#include "services/speech/tts_service.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_player/card_host.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/reference_player/track_selection.h"

namespace orvel {

ScriptureReferenceCard::ScriptureReferenceCard(ReferenceAudioPlayer& player)
    : ScriptureReferenceCard(
          player, new ScriptureCard(player.ui(), player.clock(), player.options().openCopyright)) {}

ScriptureReferenceCard::ScriptureReferenceCard(ReferenceAudioPlayer& player, ScriptureCard* card)
    : ReferenceCard(player, card), _host(player), _card(card) {
    // Whether a voice can read the passage decides what the card offers.
    connect(&_host.speech(), &TtsService::voicesChanged, this, &ScriptureReferenceCard::refresh);
    refresh();
}

void ScriptureReferenceCard::refresh() {
    const ScriptureCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
    const TtsService& tts = host.speech();
    const bool ttsMode = host.readsPassageAloud();
    std::optional<ScriptureTtsTimeline> timeline;
    if (ttsMode) {
        timeline = host.readingTimeline();
    }
    const bool voiceMissing =
        ttsMode && (!tts.isReady() || !tts.hasVoiceForLocale(host.passageLocale()));

    _card->setContent(
        {.passage = *reference.passage,
         .translationInfo = reference.translationInfo,
         .playbackMarkers = timeline ? std::optional(timeline->markers) : std::nullopt,
         .textDirection = host.passageDirection(),
         .readAloud = ttsMode,
         .fillHeight = player().options().fillsAvailableHeight});
    _card->setState(cardState(timeline, voiceMissing));
    _card->setActions(cardActions(ttsMode, voiceMissing));
}

ScriptureCardState
ScriptureReferenceCard::cardState(const std::optional<ScriptureTtsTimeline>& timeline,
                                  bool voiceMissing) {
    const ScriptureCardHost& host = _host;
    const bool expanded = host.isExpanded();
    const bool playing = host.playerState() == PlayerState::playing;
    const bool paused = host.playerState() == PlayerState::paused;
    const bool active = playing || paused;
    const std::chrono::milliseconds total = timeline ? timeline->duration : host.recordingLength();
    const std::chrono::milliseconds shownDuration =
        host.duration().count() > 0 ? host.duration()
                                    : (expanded ? total : std::chrono::milliseconds());
    ScriptureCardState state{
        .isActive = active,
        .isPlaying = playing,
        .isPaused = paused,
        .position = active || expanded ? host.position() : std::chrono::milliseconds(),
        .duration = active && host.duration().count() > 0 ? host.duration() : shownDuration,
        .isExpanded = expanded,
        .speed = timeline ? host.speechRate() : host.playbackRate(),
        .showText = host.showsText(),
        .voiceMissing = voiceMissing};
    const auto [verses, time] = trackSelectionOf(host.pickedVerses());
    state.selectedVerses = verses;
    state.selectedTime = time;
    return state;
}

ScriptureCardActions ScriptureReferenceCard::cardActions(bool ttsMode, bool voiceMissing) {
    ScriptureCardHost& host = _host;
    VerseTrackActions track{.onSeek = [&host](std::chrono::milliseconds at) { host.seekTo(at); },
                            .onMarkerTap = [&host](int index) { host.goToVerse(index); },
                            .onVerseLongPress = [&host](int index) { host.pickVerse(index); },
                            .onSelectionTap = [&host] { host.clearPickedVerses(); }};
    if (!ttsMode) {
        track.onRangeSelected = [&host](qint64 start, qint64 end) { host.pickTime(start, end); };
    }
    return {.onPlayPause = [&host] { host.play(); },
            .onSeekBack = [&host] { host.seekBy(-cardSeekSeconds); },
            .onSeekForward = [&host] { host.seekBy(cardSeekSeconds); },
            .onSpeedTap = ttsMode ? Callback([&host] { host.cycleReadingSpeed(); })
                                  : Callback([&host] { host.cycleSpeed(); }),
            .onPreviousVerse = [&host] { host.stepVerse(-1); },
            .onNextVerse = [&host] { host.stepVerse(1); },
            .track = track,
            .onToggleText =
                host.canToggleText() ? Callback([&host] { host.toggleShowText(); }) : Callback(),
            .onToggleExpanded = [&host] { host.toggleExpanded(); },
            .onChangeVoice = ttsMode && !host.speech().voices().isEmpty() && !voiceMissing
                                 ? Callback([&host] { host.showVoicePicker(); })
                                 : Callback()};
}

void ScriptureReferenceCard::refreshPosition() {
    const ScriptureCardHost& host = _host;
    const bool active =
        host.playerState() == PlayerState::playing || host.playerState() == PlayerState::paused;
    if (active || host.isExpanded()) {
        _card->setPosition(host.position());
    }
}

} // namespace orvel
