/*
 * Runs the read-aloud bar from two inputs, the state its owner gives and the signals of the speech
 * service. `_owned` records whether the present speech belongs to this bar, and most decisions
 * turn on it. Setters and signals only update fields and request a refresh; `refresh` then derives
 * the look of the buttons from scratch. Taps on play start, pause or resume: a start first sets
 * locale and voice, then takes ownership, then speaks.
 */
#include "views/speech/tts_controls.h"

#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/kit/controls/label.h"
#include "views/speech/no_voice_button.h"
#include "views/speech/playback_text_toggle.h"
#include "views/speech/speed_chip.h"

#include <QScopeGuard>

namespace orvel {
namespace {

// Bounds the wait for the engine: after five seconds without word from it, the timeout requests a
// refresh and the play button stops looking busy.
constexpr std::chrono::seconds longestStart{5};

} // namespace

// Without an explicit `isOwner`, a bar made while its text is already playing adopts that speech.
// `isPlayingOurText` reads `_tts` and `_state`, so both must stay declared before `_owned`.
TtsControls::TtsControls(const Ui& ui, TtsService& tts, TtsControlsState state,
                         TtsControlsActions actions)
    : _ui(ui),
      _tts(&tts),
      _state(std::move(state)),
      _actions(std::move(actions)),
      _owned(_state.isOwner.value_or(isPlayingOurText())),
      _restart(
          new IconButton({.icon = Icon::Replay, .onTap = running(&TtsControlsActions::onRestart)})),
      _play(new IconButton({.kind = ButtonKind::Tonal,
                            .iconSize = 28,
                            .size = 56,
                            .onTap = [this] { togglePlayPause(); }})),
      _speed(new SpeedChip(_state.color, running(&TtsControlsActions::onCycleSpeed))),
      _voice(new IconButton(
          {.icon = Icon::RecordVoiceOver, .onTap = running(&TtsControlsActions::onChangeVoice)})),
      _textToggle(
          new PlaybackTextToggle(ui, _state.color, running(&TtsControlsActions::onToggleText))),
      _bar(new AdaptiveControlRow(
          {.pack = AdaptiveRowPack::Center, .spacing = 8},
          {{.view = _restart},
           {.view = _play},
           {.view = _speed, .priority = ControlPriority::Overflowable},
           {.view = _voice, .priority = ControlPriority::Secondary},
           {.view = _textToggle, .priority = ControlPriority::Overflowable}})),
      _noVoice(new NoVoiceRow(ui, _state.color)) {
    // Keeps restart, play and speed in this order in a right-to-left interface too.
    _bar->setLayoutDirection(Qt::LeftToRight);
    setLayout(column({_bar, _noVoice}));

    _starting.setSingleShot(true);
    _starting.setInterval(longestStart);
    _refresher.on(&_starting, &QTimer::timeout);
    _refresher.on(&tts, &TtsService::voicesChanged);
    connect(&tts, &TtsService::changed, this, &TtsControls::onTtsChanged);
}

// The service may be gone first, in which case the `QPointer` is null. Speech that this bar does
// not own is left running.
TtsControls::~TtsControls() {
    if (_tts && _owned && _state.stopOnDispose) {
        launch(_tts->stop());
    }
}

void TtsControls::setState(TtsControlsState state) {
    _state = std::move(state);
    // With `isOwner` left out, ownership carries over even if the text changed; the next `changed`
    // signal settles it in `onTtsChanged`.
    _owned = _state.isOwner.value_or(_owned);
    _refresher.request();
}

QWidget* TtsControls::playPause() const {
    return _play;
}

void TtsControls::setActions(TtsControlsActions actions) {
    _actions = std::move(actions);
    _refresher.request();
}

// Holds which action to run, not the callback itself, so buttons made in the constructor follow a
// later `setActions`.
Callback TtsControls::running(Callback TtsControlsActions::* action) {
    return [this, action] { run(action); };
}

void TtsControls::run(Callback TtsControlsActions::* action) {
    // A copy, because the action may replace the actions.
    if (const Callback callback = _actions.*action) {
        callback();
    }
}

bool TtsControls::isPlayingOurText() const {
    return _tts->isPlaying() && _tts->currentText() == _state.text;
}

void TtsControls::togglePlayPause() {
    if (_actions.onTogglePlayPause) {
        run(&TtsControlsActions::onTogglePlayPause);
    } else if (_choosingVoice) {
        // The spinner shows only once the voice is set; a press meanwhile repeats the one waiting.
        return;
    } else if (_owned && _tts->isPlaying()) {
        launch(_tts->pause());
    } else {
        // Paused speech of another owner is not resumed: the press starts this bar's text instead.
        launch(_owned && _tts->isPaused() ? resume() : start());
    }
}

QCoro::Task<bool> TtsControls::chooseVoice() {
    _choosingVoice = true;
    // Clears the flag whichever way the coroutine ends. The bar may be destroyed while this is
    // suspended, so the guard checks a `QPointer` before it writes.
    const auto chosen = qScopeGuard([bar = QPointer(this)] {
        if (bar) {
            bar->_choosingVoice = false;
        }
    });
    co_await guarded(this, _tts->setLocaleWithVoice(_state.locale, _state.voiceName));
    co_return _tts->currentLocaleHasVoice();
}

QCoro::Task<> TtsControls::start() {
    run(&TtsControlsActions::onBeforePlay);
    if (!co_await chooseVoice()) {
        co_return;
    }
    // Claimed only once a voice is found, so a failed choice changes nothing. It comes before
    // `speak`, as does the timer, so that signals sent during the start find an owner that is
    // still starting.
    _owned = true;
    _starting.start();
    _refresher.request();
    co_await _tts->speak(_state.text);
}

QCoro::Task<> TtsControls::resume() {
    run(&TtsControlsActions::onBeforePlay);
    // Locale and voice are left alone when the service can go on with the paused utterance;
    // otherwise they are set again, and a locale without a voice ends the resume.
    if (!_tts->canResumePausedUtterance(_state.text) && !co_await chooseVoice()) {
        co_return;
    }
    co_await _tts->resumeTracked(_state.text);
}

void TtsControls::onTtsChanged() {
    if (!_owned) {
        // Tests whether `isOwner` was given, not its value: an explicit false also rules out
        // adoption.
        _owned = !_state.isOwner && isPlayingOurText();
        if (_owned) {
            _refresher.request();
        }
        return;
    }
    const bool ourText = _tts->currentText() == _state.text;
    // The wait ends when the service comes to rest, or when the engine has started on this text. A
    // start reported for another text does not count.
    if (!_tts->isActive() || (_tts->nativeStarted() && ourText)) {
        _starting.stop();
    }
    // Another text can take over without the service ever coming to rest.
    const bool takenOver = !ourText && !_state.isOwner && !_starting.isActive();
    // If this bar reads A and another view starts B, the texts differ, the timer is idle and
    // ownership goes. While the timer runs, a text left from earlier speech does not cost the bar
    // its claim.
    _owned = _tts->isActive() && !takenOver;
    _refresher.request();
}

void TtsControls::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    const bool active = _owned && _tts->isActive();
    const bool noVoice = !_tts->canSpeak(_state.locale);
    const bool speedEnabled = !active || _state.allowSpeedWhilePlaying;
    // A bar that is speaking or starting stays on show even if the locale's voice disappears, so
    // its speech can still be paused.
    const bool usable = !noVoice || active || (_owned && _starting.isActive());

    setShown(*_bar, usable);
    setShown(*_noVoice, !usable);
    _noVoice->setAccent(_state.color);

    setShown(*_restart, active);
    _restart->setColor(_state.color);
    _restart->setTooltip(l10n.ttsRestart());

    refreshPlayButton(active, noVoice);

    _speed->setRate(_state.speechRate);
    _speed->setAccent(_state.color);
    _speed->setEnabled(speedEnabled);
    _speed->setTooltip(l10n.ttsSpeechSpeed());

    setShown(*_voice, _actions.onChangeVoice != nullptr);
    _voice->setColor(_state.color);
    _voice->setEnabled(speedEnabled && !noVoice);
    _voice->setTooltip(noVoice ? l10n.ttsVoiceUnavailable() : l10n.ttsChangeVoice());

    setShown(*_textToggle, _actions.onToggleText != nullptr);
    _textToggle->setAccent(_state.color);
    _textToggle->setShowingText(_state.textVisible);
}

void TtsControls::refreshPlayButton(bool active, bool noVoice) {
    const AppLocalizations& l10n = _ui.l10n();
    _play->setColor(_state.color);
    _play->setIcon(active && _tts->isPlaying() ? Icon::Pause : _state.icon);
    _play->setBusy(_owned && _starting.isActive());
    // Active speech keeps the button enabled without a voice, but an empty text disables it in
    // every case.
    _play->setEnabled(!_state.text.isEmpty() && (active || !noVoice));
    if (active) {
        _play->setTooltip(_tts->isPaused() ? l10n.ttsResume() : l10n.ttsPause());
    } else {
        _play->setTooltip(noVoice ? l10n.ttsVoiceUnavailable() : l10n.ttsListen());
    }
}

} // namespace orvel
