#include "views/reference_player/step_reference_card.h"

#include "models/content_text/html_text.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_player/card_host.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/reference_player/track_selection.h"
#include "views/speech/tts_controls.h"

namespace orvel {

StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player)
    : StepReferenceCard(player, new TtsControls(player.ui(), player.speech(), {})) {}

StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud)
    : StepReferenceCard(player, readAloud, new StepCard(player.ui(), readAloud)) {}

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

Callback StepReferenceCard::toggleTextAction() const {
    StepCardHost& host = _host;
    return host.canToggleText() ? Callback([&host] { host.toggleShowText(); }) : Callback();
}

void StepReferenceCard::followSpeech() {
    const bool audioMode = isAudioMode();
    const bool modeChanged = audioMode == _readAloudShown;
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
    StepCardState state = _card->state();
    state.showText = _host.showsText();
    showReadingState(state);
    _card->setState(state);
}

void StepReferenceCard::refresh() {
    const ReferenceAudioPlayer& owner = player();
    StepCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
    const bool audioMode = isAudioMode();
    _readAloudShown = !audioMode;

    StepCardContent content{.step = *reference.step,
                            .stepIndex = reference.fiaStepIndex(),
                            .contentLanguage = reference.contentLanguage,
                            .hasAudio = audioMode && reference.audioUrl.has_value(),
                            .textDirection = host.readingDirection(),
                            .fillHeight = owner.options().fillsAvailableHeight};
    StepCardState state{.isExpanded = host.isExpanded(),
                        .speed = host.playbackRate(),
                        .showText = host.showsText()};
    _textToggles = host.canToggleText();
    StepCardActions actions{.onSpeedTap = [&host] { host.cycleSpeed(); },
                            .onToggleExpanded = [&host] { host.toggleExpanded(); },
                            .onToggleText = toggleTextAction()};
    if (audioMode) {
        showRecording(state, actions);
    } else {
        showReading(content, state, actions);
    }
    _card->setContent(content);
    _card->setActions(std::move(actions));
    _card->setState(state);
}

void StepReferenceCard::showRecording(StepCardState& state, StepCardActions& actions) {
    StepCardHost& host = _host;
    const bool playing = host.playerState() == PlayerState::playing;
    const bool paused = host.playerState() == PlayerState::paused;
    state.isActive = playing || paused;
    state.isPlaying = playing;
    state.isPaused = paused;
    if (state.isActive || state.isExpanded) {
        state.position = host.position();
        state.duration = host.duration();
    }
    state.selection = trackTimeRangeOf(host.pickedStretch());
    actions.onPlayPause = [&host] { host.play(); };
    actions.onSeekBack = [&host] { host.seekBy(-cardSeekSeconds); };
    actions.onSeekForward = [&host] { host.seekBy(cardSeekSeconds); };
    actions.onSeek = [&host](std::chrono::milliseconds at) { host.seekTo(at); };
    if (host.duration().count() > 0) {
        actions.onRangeSelected = [&host](qint64 start, qint64 end) {
            host.pickStretch(start, end);
        };
    }
    if (host.pickedStretch()) {
        actions.onSelectionTap = [&host] { host.clearStretch(); };
    }
}

void StepReferenceCard::showReading(StepCardContent& content, StepCardState& state,
                                    StepCardActions& actions) {
    StepCardHost& host = _host;
    const ReferenceAudio& reference = host.reference();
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
    const QString& speakable = _texts->spoken;
    content.spokenText = speakable;
    content.displayText = _texts->shown;
    content.ttsService = &host.speech();
    actions.onSpeak = [&host, speakable] { host.playReading(speakable); };
    actions.onSentenceTap = [&host, speakable](int sentence) {
        host.readFrom(speakable, sentence);
    };
    actions.onBlockTap = [&host, speakable](const QString& block) {
        host.readFrom(speakable, sentenceIndexForBlockText(speakable, block));
    };
    showReadingState(state);
}

void StepReferenceCard::showReadingState(StepCardState& state) {
    StepCardHost& host = _host;
    const QString& speakable = _texts->spoken;
    const InlineReadingState view = host.readingState(speakable);
    state.isActive = view.active;
    state.isPlaying = view.playing;
    state.isPaused = view.paused;
    _readAloud->setState({.text = speakable,
                          .locale = host.readingLocale(),
                          .color = colors::primary,
                          .speechRate = host.speechRate(),
                          .textVisible = host.showsText(),
                          .isOwner = host.ownsReading()});
    _readAloud->setActions(
        {.onCycleSpeed = [&host] { host.cycleSpeechSpeed(); },
         .onRestart = [&host, speakable] { host.readFrom(speakable, 0); },
         .onTogglePlayPause = [&host, speakable] { host.toggleReading(speakable); },
         .onChangeVoice = host.speech().voices().isEmpty() ? Callback() : Callback([&host] {
             host.showVoicePicker();
         }),
         .onToggleText = toggleTextAction()});
}

void StepReferenceCard::refreshPosition() {
    if (isAudioMode()) {
        _card->setPosition(_host.position());
    }
}

} // namespace orvel
