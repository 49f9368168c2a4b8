/*
 * Drives a step card in one of two modes, asked of the host each time: the step's recording, or
 * its text read aloud with a bar of speech controls. A full refresh sets content, state and
 * actions; changes of the speech service take a shorter path that leaves the content alone unless
 * the mode or the text toggle changed. The plain texts of the step are cached, and the reading
 * paths depend on that cache being filled first by showReading(). Actions are replaced only when
 * the offer they were made for changes.
 */
#include "views/reference_player/step_reference_card.h"

#include "models/content_text/html_text.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_player/card_host.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/reference_player/step_reference_card_state.h"
#include "views/reference_player/track_selection.h"
#include "views/speech/tts_controls.h"

namespace orvel {

StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player)
    : StepReferenceCard(player, new TtsControls(player.ui(), player.speech(), {})) {}

// The step card takes the read-aloud bar, so the bar is made first and handed through a second
// delegation to reach both the card and _readAloud.
StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud)
    : StepReferenceCard(player, readAloud, new StepCard(player.ui(), readAloud)) {}

// _refresher is the last member declared, so the fields that followSpeech() uses are set before it
// exists and outlive it.
StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud,
                                     StepCard* card)
    : ReferenceCard(player, card),
      _host(player),
      _readAloud(readAloud),
      _card(card),
      _refresher(player.ui(), this, [this] { followSpeech(); }) {
    _refresher.on(&_host.speech(), &TtsService::changed);
    refresh();
}

bool StepReferenceCard::isAudioMode() const {
    return _host.playsRecording();
}

void StepReferenceCard::followSpeech() {
    const bool audioMode = isAudioMode();
    // _readAloudShown is the opposite of audio mode, so equal values mean a switch: last drawn as
    // a reading (true) and now playing a recording (true) gives a change.
    const bool modeChanged = audioMode == _readAloudShown;
    // Speech changes do not touch a card that already shows its recording.
    if (audioMode && !modeChanged) {
        return;
    }
    // The reading moving on or pausing changes what the card marks and offers, never its text,
    // which a long step makes costly to make again. The rest is drawn afresh: the recording in the
    // reading's place or the reverse, or a voice that came or went with the text's toggle.
    if (modeChanged || _textToggles != _host.canToggleText()) {
        refresh();
        return;
    }
    // Reached only when the last refresh() also showed the reading, so _texts is filled; all three
    // calls dereference it.
    showReadingBar();
    offerActions();
    _card->setState(cardState());
}

void StepReferenceCard::refresh() {
    const ReferenceAudioPlayer& owner = player();
    const StepCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
    const bool audioMode = isAudioMode();
    // Recorded on each full redraw, since followSpeech() compares against these two to decide
    // whether a redraw is due.
    _readAloudShown = !audioMode;
    _textToggles = host.canToggleText();

    StepCardContent content{.step = *reference.step,
                            .stepIndex = reference.fiaStepIndex(),
                            .contentLanguage = reference.contentLanguage,
                            .hasAudio = audioMode && reference.audioUrl.has_value(),
                            .textDirection = host.readingDirection(),
                            .fillHeight = owner.options().fillsAvailableHeight};
    // showReading() goes first: it fills _texts, which the bar, the offer and the state below
    // read.
    if (!audioMode) {
        showReading(content);
        showReadingBar();
    }
    _card->setContent(content);
    offerActions();
    _card->setState(cardState());
}

// A recording takes a default reading state and leaves _texts alone, which may still be empty if
// the step was never read aloud.
StepCardState StepReferenceCard::cardState() const {
    const StepCardHost& host = _host;
    const bool recording = isAudioMode();
    return stepReferenceCardState(
        {.playsRecording = recording,
         .playerState = host.playerState(),
         .isExpanded = host.isExpanded(),
         .position = host.position(),
         .duration = host.duration(),
         .stretch = trackTimeRangeOf(host.pickedStretch()),
         .reading = recording ? InlineReadingState() : host.readingState(_texts->spoken),
         .speed = host.playbackRate(),
         .showText = host.showsText()});
}

void StepReferenceCard::offerActions() {
    const StepCardHost& host = _host;
    const bool recording = isAudioMode();
    // Fields of the other mode keep their defaults, so a voice arriving during a recording, say,
    // does not cause the actions to be made again.
    Offer offer{.playsRecording = recording, .textToggle = host.canToggleText()};
    if (recording) {
        // When the length goes from 0 to a known value the offer differs, and the next call adds
        // the range action.
        offer.rangeSelectable = host.duration().count() > 0;
        offer.holdsStretch = host.pickedStretch().has_value();
    } else {
        offer.spoken = _texts->spoken;
        offer.voices = !host.speech().voices().isEmpty();
    }
    if (offer == _offer) {
        return;
    }
    _offer = offer;
    // The bar is skipped for a recording. On return to reading, playsRecording differs from the
    // stored offer, so the bar gets fresh actions then.
    if (!recording) {
        _readAloud->setActions(readingBarActions(offer));
    }
    _card->setActions(cardActions(offer));
}

StepCardActions StepReferenceCard::cardActions(const Offer& offer) const {
    StepCardHost& host = _host;
    StepCardActions actions{.onSpeedTap = [&host] { host.cycleSpeed(); },
                            .onToggleExpanded = [&host] { host.toggleExpanded(); },
                            .onToggleText = toggleTextAction(offer)};
    if (!offer.playsRecording) {
        // The lambdas copy this text although it is a reference here; the offer is a local of
        // offerActions() and is gone by the time of a tap.
        const QString& speakable = offer.spoken;
        actions.onSpeak = [&host, speakable] { host.playReading(speakable); };
        actions.onSentenceTap = [&host, speakable](int sentence) {
            host.readFrom(speakable, sentence);
        };
        // A tapped block is first turned into the index of its sentence in the spoken text, then
        // read from there just like a tapped sentence.
        actions.onBlockTap = [&host, speakable](const QString& block) {
            host.readFrom(speakable, sentenceIndexForBlockText(speakable, block));
        };
        return actions;
    }
    actions.onPlayPause = [&host] { host.play(); };
    actions.onSeekBack = [&host] { host.seekBy(-cardSeekSeconds); };
    actions.onSeekForward = [&host] { host.seekBy(cardSeekSeconds); };
    actions.onSeek = [&host](std::chrono::milliseconds at) { host.seekTo(at); };
    // Until the length is known no range action is set, and without a picked stretch there is none
    // to clear it.
    if (offer.rangeSelectable) {
        actions.onRangeSelected = [&host](qint64 start, qint64 end) {
            host.pickStretch(start, end);
        };
    }
    if (offer.holdsStretch) {
        actions.onSelectionTap = [&host] { host.clearStretch(); };
    }
    return actions;
}

// Restarting is reading from sentence 0. The spoken text is copied into the lambdas, as in
// cardActions().
TtsControlsActions StepReferenceCard::readingBarActions(const Offer& offer) const {
    StepCardHost& host = _host;
    const QString& speakable = offer.spoken;
    return {.onCycleSpeed = [&host] { host.cycleSpeechSpeed(); },
            .onRestart = [&host, speakable] { host.readFrom(speakable, 0); },
            .onTogglePlayPause = [&host, speakable] { host.toggleReading(speakable); },
            .onChangeVoice =
                offer.voices ? Callback([&host] { host.showVoicePicker(); }) : Callback(),
            .onToggleText = toggleTextAction(offer)};
}

Callback StepReferenceCard::toggleTextAction(const Offer& offer) const {
    StepCardHost& host = _host;
    return offer.textToggle ? Callback([&host] { host.toggleShowText(); }) : Callback();
}

void StepReferenceCard::showReading(StepCardContent& content) {
    const StepCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
    // The reference must hold a step. The cache is keyed by HTML and content language, because the
    // spoken text is made with that language; a change of either makes both texts again.
    const FiaStep& step = *reference.step;
    // Made once for each step: playing and pausing redraw the card, and a long step is costly.
    if (!_texts || _texts->html != step.html ||
        _texts->contentLanguage != reference.contentLanguage) {
        _texts = StepTexts{
            .html = step.html,
            .contentLanguage = reference.contentLanguage,
            .spoken = htmlToPlainText(step.html, {.contentLanguage = reference.contentLanguage}),
            .shown = htmlToPlainText(step.html, {.forSpeech = false})};
    }
    content.spokenText = _texts->spoken;
    content.displayText = _texts->shown;
    content.ttsService = &host.speech();
}

// Needs _texts, so showReading() must have run for this step.
void StepReferenceCard::showReadingBar() {
    const StepCardHost& host = _host;
    _readAloud->setState({.text = _texts->spoken,
                          .locale = host.readingLocale(),
                          .color = colors::primary,
                          .speechRate = host.speechRate(),
                          .textVisible = host.showsText(),
                          .isOwner = host.ownsReading()});
}

void StepReferenceCard::refreshPosition() {
    // A reading is marked by sentence through cardState(), so only a recording has a playhead to
    // move.
    if (isAudioMode()) {
        _card->setPosition(_host.position());
    }
}

} // namespace orvel
