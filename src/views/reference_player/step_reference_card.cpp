#include "views/reference_player/step_reference_card.h"

#include "models/content_text/html_text.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/tts_service.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/speech/tts_controls.h"

namespace orvel {

namespace {
constexpr int seekSeconds = 5;
}

StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player)
    : StepReferenceCard(player, new TtsControls(player.ui(), player.controller().tts(), {})) {}

StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud)
    : StepReferenceCard(player, readAloud, new StepCard(player.ui(), readAloud)) {}

StepReferenceCard::StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud,
                                     StepCard* card)
    : ReferenceCard(player, card),
      _readAloud(readAloud),
      _card(card),
      _refresher(player.ui(), this, [this] {
          if (_readAloudShown || !isAudioMode()) {
              refresh();
          }
      }) {
    _refresher.on(&player.controller().tts(), &TtsService::changed);
    refresh();
}

bool StepReferenceCard::isAudioMode() const {
    const ReferenceAudioPlayerController& controller = player().controller();
    return !controller.fiaStepShouldUseTts(controller.reference()) &&
           !controller.inlineReading().isActiveFor(controller.reference());
}

void StepReferenceCard::refresh() {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    const ReferenceAudio& reference = controller.reference();
    const bool audioMode = isAudioMode();
    _readAloudShown = !audioMode;

    StepCardContent content{.step = *reference.step,
                            .stepIndex = reference.fiaStepIndex(),
                            .contentLanguage = reference.contentLanguage,
                            .hasAudio = audioMode && reference.audioUrl.has_value(),
                            .textDirection = controller.inlineTextDirection(),
                            .fillHeight = owner.options().fillsAvailableHeight};
    StepCardState state{.isExpanded = controller.isExpanded(),
                        .speed = controller.playbackRate(),
                        .showText = controller.showText()};
    StepCardActions actions{
        .onSpeedTap = [&owner] { owner.run(owner.controller().transport().cycleSpeed()); },
        .onToggleExpanded = [&owner] { owner.toggleExpanded(); },
        .onToggleText = controller.audioPossibleForActiveReference()
                            ? Callback([&controller] { controller.toggleShowText(); })
                            : Callback()};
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
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    const bool playing = controller.playerState() == PlayerState::playing;
    const bool paused = controller.playerState() == PlayerState::paused;
    state.isActive = playing || paused;
    state.isPlaying = playing;
    state.isPaused = paused;
    if (state.isActive || state.isExpanded) {
        state.position = controller.position();
        state.duration = controller.duration();
    }
    if (const auto& range = controller.verses().genericRange()) {
        state.selection = TrackTimeRange{range->startMs, range->endMs};
    }
    actions.onPlayPause = [&owner] { owner.runPlayAction(); };
    actions.onSeekBack = [&owner] {
        owner.run(owner.controller().transport().seekRelative(-seekSeconds));
    };
    actions.onSeekForward = [&owner] {
        owner.run(owner.controller().transport().seekRelative(seekSeconds));
    };
    actions.onSeek = [&owner](std::chrono::milliseconds at) {
        owner.run(owner.controller().transport().seekAbsolute(at));
    };
    if (controller.duration().count() > 0) {
        actions.onRangeSelected = [&controller](qint64 start, qint64 end) {
            controller.verses().selectGenericAudioTimeRange(start, end);
        };
    }
    if (controller.verses().genericRange()) {
        actions.onSelectionTap = [&controller] {
            controller.verses().clearGenericAudioRangeSelection();
        };
    }
}

void StepReferenceCard::showReading(StepCardContent& content, StepCardState& state,
                                    StepCardActions& actions) {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    const ReferenceAudio& reference = controller.reference();
    const FiaStep& step = *reference.step;
    const QString speakable =
        htmlToPlainText(step.html, {.contentLanguage = reference.contentLanguage});
    const InlineReadingState view = controller.inlineReading().viewState(speakable);
    state.isActive = view.active;
    state.isPlaying = view.playing;
    state.isPaused = view.paused;
    content.spokenText = speakable;
    content.displayText = htmlToPlainText(step.html, {.forSpeech = false});
    content.ttsService = &controller.tts();
    actions.onSpeak = [&owner, speakable] { owner.runInlinePlayAction(speakable); };
    actions.onSentenceTap = [&owner, speakable](int sentence) {
        owner.speakInlineTtsFromSentence(speakable, sentence);
    };
    actions.onBlockTap = [&owner, speakable](const QString& block) {
        owner.speakInlineTtsFromSentence(speakable, sentenceIndexForBlockText(speakable, block));
    };
    _readAloud->setState({.text = speakable,
                          .locale = controller.inlineTtsLocale(),
                          .color = colors::primary,
                          .speechRate = controller.ttsSpeechRate(),
                          .textVisible = controller.showText(),
                          .isOwner = controller.inlineReading().isActiveFor(reference)});
    _readAloud->setActions(
        {.onCycleSpeed = [&owner] { owner.run(owner.controller().transport().cycleTtsSpeed()); },
         .onRestart = [&owner, speakable] { owner.speakInlineTtsFromSentence(speakable, 0); },
         .onTogglePlayPause = [&owner, speakable] { owner.toggleInlineTts(speakable); },
         .onChangeVoice = controller.tts().voices().isEmpty() ? Callback() : Callback([&owner] {
             owner.showVoicePicker();
         }),
         .onToggleText = actions.onToggleText});
}

void StepReferenceCard::refreshPosition() {
    if (isAudioMode()) {
        _card->setPosition(player().controller().position());
    }
}

} // namespace orvel
