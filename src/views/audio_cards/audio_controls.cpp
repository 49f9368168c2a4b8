/*
 * Shows playback controls whose look follows from two inputs: a state and a set of callbacks.
 * Changing either runs `refresh`, which picks between the control row and the no-voice row and
 * then sets up the transport buttons and the tail of speed, voice and text. The widgets keep no
 * playback state for the caller: a press runs a callback, and the new state has to come back
 * through `setState`.
 */
#include "views/audio_cards/audio_controls.h"

#include "views/kit/controls/pills.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/speech/no_voice_button.h"
#include "views/speech/playback_text_toggle.h"
#include "views/speech/speed_chip.h"

namespace orvel {

namespace {
// Given to the seek buttons alone; the jump is made by the callbacks, which are not told this
// number.
constexpr int seekSeconds = 5;
}

// `_state` is declared before the widgets, so its default colour is ready when they are built. The
// pill groups speed, voice and text as one item of secondary priority in the row.
AudioControls::AudioControls(const Ui& ui, AudioControlsActions actions)
    : _ui(ui),
      _actions(std::move(actions)),
      _previousVerse(new TransportButton({.icon = Icon::SkipPrevious})),
      _seekBack(new AudioSeekButton({.seconds = -seekSeconds})),
      _playPause(new TransportButton({.iconSize = 28, .size = 56, .tinted = true})),
      _seekForward(new AudioSeekButton({.seconds = seekSeconds})),
      _nextVerse(new TransportButton({.icon = Icon::SkipNext})),
      _speed(new SpeedChip(_state.color)),
      _voice(new TransportButton({.icon = Icon::RecordVoiceOver})),
      _textToggle(new PlaybackTextToggle(ui, _state.color)),
      _row(new AdaptiveControlRow(
          {.pack = AdaptiveRowPack::Center, .spacing = 0},
          {{.view = _previousVerse},
           {.view = _seekBack},
           {.view = _playPause},
           {.view = _seekForward},
           {.view = _nextVerse},
           {.view = new HeaderPill(row({.spacing = 4}, {_speed, _voice, _textToggle})),
            .priority = ControlPriority::Secondary}})),
      _noVoice(new NoVoiceRow(ui, _state.color)) {
    // Play turns into Pause under the pointer: a double click would stop what it started.
    takeSinglePresses(*_playPause);
    // Keeps previous on the left and next on the right in right-to-left languages too.
    setLayoutDirection(Qt::LeftToRight);
    _speed->setObjectName("audioControlsSpeedChip");
    _row->setContentsMargins(0, 0, 0, 4);
    setLayout(column({_row, _noVoice}));
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _previousVerse->setTooltip(l10n.previousVerse());
        _nextVerse->setTooltip(l10n.nextVerse());
        _speed->setTooltip(l10n.ttsSpeechSpeed());
        _voice->setTooltip(l10n.ttsChangeVoice());
        // The play button's tooltip depends on the state as well as the language, so it is set
        // there.
        refresh();
    });
}

void AudioControls::setState(const AudioControlsState& state) {
    // The exchange stores the new state and returns the old one for the comparison, so an equal
    // state costs no refresh.
    if (std::exchange(_state, state) != state) {
        refresh();
    }
}

// Callbacks cannot be compared, so this refreshes on each call.
void AudioControls::setActions(AudioControlsActions actions) {
    _actions = std::move(actions);
    refresh();
}

void AudioControls::focusPlayPause() {
    _playPause->setFocus(Qt::OtherFocusReason);
}

QWidget* AudioControls::playPause() const {
    return _playPause;
}

void AudioControls::refresh() {
    // A missing voice replaces the row only when nothing is under way. If the voice goes missing
    // while playing or paused, the row stays, so that playback can still be controlled.
    const bool silent = _state.voiceMissing && !_state.isPlaying && !_state.isPaused;
    _row->setVisible(!silent);
    _noVoice->setVisible(silent);
    _noVoice->setAccent(_state.color);
    refreshTransport();
    refreshTail();
}

void AudioControls::refreshTransport() {
    // What is still being read without a voice can be paused, but not started somewhere else.
    const auto setUpJump = [this](TransportButton* button, const Callback& action) {
        button->setColor(_state.color);
        // An empty callback disables the button.
        button->setOnPressed(_state.voiceMissing ? Callback() : action);
    };
    setUpJump(_previousVerse, _actions.onPreviousVerse);
    setUpJump(_seekBack, _actions.onSeekBack);
    setUpJump(_seekForward, _actions.onSeekForward);
    setUpJump(_nextVerse, _actions.onNextVerse);
    // Visibility follows the action itself and not the callback set above, so with a missing voice
    // these two stay in place, disabled, and the row does not shift.
    _previousVerse->setVisible(static_cast<bool>(_actions.onPreviousVerse));
    _nextVerse->setVisible(static_cast<bool>(_actions.onNextVerse));

    const AppLocalizations& l10n = _ui.l10n();
    // `playIcon` stands for every state but playing, paused included.
    _playPause->setIcon(_state.isPlaying ? Icon::Pause : _state.playIcon);
    _playPause->setColor(_state.isPlaying ? colors::playingAccent : _state.color);
    _playPause->setOnPressed(_actions.onPlayPause);
    // Without an action the button cannot be pressed, and the tooltip gives the reason.
    if (_actions.onPlayPause) {
        _playPause->setTooltip(_state.isPlaying ? l10n.pauseTooltip() : l10n.playTooltip());
    } else {
        _playPause->setTooltip(l10n.ttsVoiceUnavailable());
    }
}

// Without its action the speed chip stays visible but disabled, while the voice button and the
// text toggle disappear. None of them depends on `voiceMissing`, so another voice can still be
// chosen then.
void AudioControls::refreshTail() {
    _speed->setRate(_state.speed);
    _speed->setAccent(_state.color);
    _speed->setOnTap(_actions.onSpeedTap);
    _speed->setEnabled(static_cast<bool>(_actions.onSpeedTap));

    _voice->setColor(_state.color);
    _voice->setOnPressed(_actions.onChangeVoice);
    _voice->setVisible(static_cast<bool>(_actions.onChangeVoice));

    _textToggle->setAccent(_state.color);
    _textToggle->setShowingText(_state.textVisible);
    _textToggle->setOnTap(_actions.onToggleText);
    _textToggle->setVisible(static_cast<bool>(_actions.onToggleText));
}

} // namespace orvel
