/*
 * Feeds a scripture card from the player and turns its controls into calls on the host. A full
 * refresh hands over content, then state, and replaces the actions only when what they offer
 * differs from the last offer. A position refresh moves just the playhead. Apart from that last
 * offer nothing about the player is kept here, so each refresh reads the host anew.
 */
#include "views/reference_player/scripture_reference_card.h"

#include "services/speech/tts_service.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_player/card_host.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/reference_player/scripture_reference_card_state.h"
#include "views/reference_player/track_selection.h"

namespace orvel {

// Makes the card before delegating, because the base class and _card both need the same pointer.
ScriptureReferenceCard::ScriptureReferenceCard(ReferenceAudioPlayer& player)
    : ScriptureReferenceCard(
          player, new ScriptureCard(player.ui(), player.clock(), player.options().openCopyright)) {}

ScriptureReferenceCard::ScriptureReferenceCard(ReferenceAudioPlayer& player, ScriptureCard* card)
    : ReferenceCard(player, card), _host(player), _card(card) {
    // Whether a voice can read the passage decides what the card offers.
    connect(&_host.speech(), &TtsService::voicesChanged, this, &ScriptureReferenceCard::refresh);
    // Runs here and not in the base constructor, where refresh() is still pure virtual.
    refresh();
}

void ScriptureReferenceCard::refresh() {
    const ScriptureCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
    const TtsService& tts = host.speech();
    const bool ttsMode = host.readsPassageAloud();
    // Set exactly when the passage is read aloud; cardState() picks length and speed by whether it
    // is present.
    std::optional<ScriptureTtsTimeline> timeline;
    if (ttsMode) {
        timeline = host.readingTimeline();
    }
    // A speech service that is not ready counts as a missing voice too. A recording needs no
    // voice, so this stays false for it.
    const bool voiceMissing =
        ttsMode && (!tts.isReady() || !tts.hasVoiceForLocale(host.passageLocale()));

    // The reference must hold a passage, as it is dereferenced without a check. Markers are passed
    // only from the spoken timeline; a recording gets none here.
    _card->setContent(
        {.passage = *reference.passage,
         .translationInfo = reference.translationInfo,
         .playbackMarkers = timeline ? std::optional(timeline->markers) : std::nullopt,
         .textDirection = host.passageDirection(),
         .readAloud = ttsMode,
         .fillHeight = player().options().fillsAvailableHeight});
    // With voices installed but none for the passage's locale, voiceMissing is true and voices
    // false, so the card reports the missing voice and gets no action to change it.
    const Offer offer{.readAloud = ttsMode,
                      .textToggle = host.canToggleText(),
                      .voices = ttsMode && !tts.voices().isEmpty() && !voiceMissing};
    _card->setState(cardState(timeline, voiceMissing));
    // An empty _offer differs from every offer, so the first refresh always sets the actions.
    if (offer != _offer) {
        _offer = offer;
        _card->setActions(cardActions(offer));
    }
}

// Length and speed switch together: the spoken timeline goes with the speech rate, the recording
// with the playback rate.
ScriptureCardState
ScriptureReferenceCard::cardState(const std::optional<ScriptureTtsTimeline>& timeline,
                                  bool voiceMissing) const {
    const ScriptureCardHost& host = _host;
    return scriptureReferenceCardState(
        {.playerState = host.playerState(),
         .isExpanded = host.isExpanded(),
         .position = host.position(),
         .duration = host.duration(),
         .total = timeline ? timeline->duration : host.recordingLength(),
         .speed = timeline ? host.speechRate() : host.playbackRate(),
         .showText = host.showsText(),
         .voiceMissing = voiceMissing,
         .selection = trackSelectionOf(host.pickedVerses())});
}

ScriptureCardActions ScriptureReferenceCard::cardActions(const Offer& offer) const {
    ScriptureCardHost& host = _host;
    // The lambdas refer to the host object itself, not to this local name, so they outlive the
    // call but need the player to outlive the card.
    VerseTrackActions track{.onSeek = [&host](std::chrono::milliseconds at) { host.seekTo(at); },
                            .onMarkerTap = [&host](int index) { host.goToVerse(index); },
                            .onVerseLongPress = [&host](int index) { host.pickVerse(index); },
                            .onSelectionTap = [&host] { host.clearPickedVerses(); }};
    // A stretch of time can be picked only on a recording; read aloud, the callback stays empty.
    if (!offer.readAloud) {
        track.onRangeSelected = [&host](qint64 start, qint64 end) { host.pickTime(start, end); };
    }
    // The speed tap cycles the same rate that cardState() shows for the mode. An empty Callback
    // stands for a control that is not offered.
    return {.onPlayPause = [&host] { host.play(); },
            .onSeekBack = [&host] { host.seekBy(-cardSeekSeconds); },
            .onSeekForward = [&host] { host.seekBy(cardSeekSeconds); },
            .onSpeedTap = offer.readAloud ? Callback([&host] { host.cycleReadingSpeed(); })
                                          : Callback([&host] { host.cycleSpeed(); }),
            .onPreviousVerse = [&host] { host.stepVerse(-1); },
            .onNextVerse = [&host] { host.stepVerse(1); },
            .track = track,
            .onToggleText =
                offer.textToggle ? Callback([&host] { host.toggleShowText(); }) : Callback(),
            .onToggleExpanded = [&host] { host.toggleExpanded(); },
            .onChangeVoice =
                offer.voices ? Callback([&host] { host.showVoicePicker(); }) : Callback()};
}

void ScriptureReferenceCard::refreshPosition() {
    const ScriptureCardHost& host = _host;
    // A stopped, closed card was given position zero by scriptureReferenceCardState(), so the
    // player's position is not pushed over it.
    const bool active =
        host.playerState() == PlayerState::playing || host.playerState() == PlayerState::paused;
    if (active || host.isExpanded()) {
        _card->setPosition(host.position());
    }
}

} // namespace orvel
