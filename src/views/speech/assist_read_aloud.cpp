/*
 * Joins a row of playback controls to a highlighted text and drives both from one speech service.
 * No flag here says that this view is speaking: each action asks the service whether its active
 * text is this view's own. Speech that starts here first claims playback, then sets the voice,
 * then speaks if the claim still holds. Losing the claim stops our speech, and leaving the host
 * tab pauses it and gives the claim up. Changes of settings or voices come back through `refresh`,
 * which sets the controls and the text again from the current state.
 */
#include "views/speech/assist_read_aloud.h"

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "services/playback/playback_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "views/kit/controls/label.h"
#include "views/speech/read_aloud_context.h"
#include "views/speech/tts_controls.h"
#include "views/speech/tts_sentence_highlight.h"
#include "views/speech/voice_picker.h"

namespace orvel {
namespace {

// The rewrite map is built from the same shown string that is returned with it, so the two have to
// be made together.
ReadAloudText textsOf(const AssistReadAloudOptions& options) {
    const QString shown = options.shownText ? *options.shownText
                                            : htmlToPlainText(options.html, {.forSpeech = false});
    return {shown, options.text, options.contentLanguage,
            htmlToSpokenRewriteMap(options.contentLanguage, shown, options.html, options.text)};
}

} // namespace

// `_locale` and `_owner` are made from `_options`, since `options` has been moved from by then;
// this relies on `_options` being declared before them.
AssistReadAloud::AssistReadAloud(const ReadAloudContext& app, TtsService& tts,
                                 AssistReadAloudOptions options)
    : _app(app),
      _tts(tts),
      _options(std::move(options)),
      _locale(ttsLocaleFor(_options.contentLanguage)),
      _owner(app.playback.coordinator(), _options.ownerId),
      _wasOnHostTab(isOnHostTab()),
      _controls(new TtsControls(app.ui, tts, {.text = _options.text, .locale = _locale})),
      _text(new TtsSentenceHighlight(app.ui, tts)) {
    _text->setTextDirection(contentTextDirection(_options.contentLanguage, _options.text));
    if (!_options.fillsAvailableHeight) {
        _text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    setLayout(column({.spacing = 8, .align = Align::Fill}, {_controls, _text}));
    // Before the text is given: it is shown before this view refreshes, and a long report's
    // spans, made again for taps that came later, would take twice as long.
    offerSentenceTaps(_tts.canSpeak(_locale));
    _text->setText(textsOf(_options));

    _refresher.on(&tts, &TtsService::voicesChanged);
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &AssistReadAloud::stopOurSpeech);
    onStateChange(app, this, Topic::tab, [this] {
        // The exchange stands first so that the remembered value is brought up to date on each tab
        // change. Only the step off the host tab passes: with host tab 2, going from 2 to 3 steps
        // aside, and going on from 3 to 4 does nothing.
        if (std::exchange(_wasOnHostTab, isOnHostTab()) && !isOnHostTab() && isOurSpeech()) {
            launch(stepAside());
        }
    });
}

AssistReadAloud::~AssistReadAloud() {
    stopOurSpeech();
}

// Speech is known by its text alone, so `speak` has to be given exactly `_options.text` for the
// other methods to recognise it.
bool AssistReadAloud::isOurSpeech() const {
    return _tts.isActive() && _tts.currentText() == _options.text;
}

bool AssistReadAloud::isOnHostTab() const {
    return _app.state.settings().currentTabIndex() == _options.hostTabIndex;
}

QCoro::Task<> AssistReadAloud::speakFromSentence(int index) {
    if (_options.text.isEmpty() || !_tts.canSpeak(_locale)) {
        co_return;
    }
    _owner.claimPlayback();
    co_await guarded(this, _tts.setLocaleWithVoice(_locale, _app.state.settings().ttsVoiceName()));
    // Another player may have claimed playback while the voice was being set, so ownership is
    // asked for again before any sound is made.
    if (_owner.ownsPlayback()) {
        co_await _tts.speak(_options.text, {.fromSentence = index});
    }
}

// The pause is waited for before the claim is released, so that ownership is not given up while
// our speech may still be heard.
QCoro::Task<> AssistReadAloud::stepAside() {
    if (_tts.isPlaying()) {
        co_await guarded(this, _tts.pause());
    }
    _owner.releasePlaybackIfOwner();
}

// Also runs on destruction and on interruption, when the service may already be reading another
// text; the check leaves that one alone.
void AssistReadAloud::stopOurSpeech() {
    if (isOurSpeech()) {
        launch(_tts.stop());
    }
}

// Paused speech is left as it is. A negative sentence index counts as the first sentence.
void AssistReadAloud::reSpeakIfLive() {
    if (isOurSpeech() && _tts.isPlaying()) {
        launch(speakFromSentence(std::max(_tts.currentSentenceIndex(), 0)));
    }
}

void AssistReadAloud::cycleSpeechRateLive() {
    SettingsStore& settings = _app.state.settings();
    persistThenApplyRate(settings.ttsSpeechRate(),
                         {.persist = [&](double rate) { settings.setTtsSpeechRate(rate); },
                          .apply = [&](double rate) { launch(_tts.setSpeechRate(rate)); }});
    reSpeakIfLive();
}

void AssistReadAloud::showVoicePicker() {
    // The picker may report a change after this view is gone, hence the weak pointer.
    showTtsVoicePicker(_app.ui, _tts, _app.state.settings(), {.onChanged = [self = QPointer(this)] {
                           if (self) {
                               self->reSpeakIfLive();
                           }
                       }});
}

// Without a voice the handler is taken away, because `speakFromSentence` would return without
// speaking.
void AssistReadAloud::offerSentenceTaps(bool hasVoice) {
    if (hasVoice) {
        _text->setOnSentenceTap([this](int index) { launch(speakFromSentence(index)); });
    } else {
        _text->setOnSentenceTap({});
    }
}

void AssistReadAloud::refresh() {
    SettingsStore& settings = _app.state.settings();
    const bool hasText = !_options.text.isEmpty();
    const bool hasVoice = _tts.canSpeak(_locale);
    // With no voice the text is shown whatever the setting says, since the toggle that could bring
    // it back is not offered then.
    const bool textShown =
        hasText && (!hasVoice || settings.showPlaybackText(_options.contentType));

    TtsControlsActions actions{.onCycleSpeed = [this] { cycleSpeechRateLive(); },
                               .onRestart = [this] { launch(speakFromSentence(0)); },
                               .onBeforePlay = [this] { _owner.claimPlayback(); }};
    // Any voice at all is enough to offer the picker, even when none can speak this locale.
    if (!_tts.voices().isEmpty()) {
        actions.onChangeVoice = [this] { showVoicePicker(); };
    }
    if (hasVoice) {
        // The toggle changes the stored setting only; the refresher listens for settings and
        // brings the new value back here.
        actions.onToggleText = [this, &settings] {
            settings.toggleShowPlaybackText(_options.contentType);
        };
    }
    offerSentenceTaps(hasVoice);
    _controls->setActions(std::move(actions));
    _controls->setState({.text = _options.text,
                         .locale = _locale,
                         .voiceName = settings.ttsVoiceName(),
                         .color = _options.color,
                         .speechRate = settings.ttsSpeechRate(),
                         .textVisible = textShown,
                         .icon = _options.icon,
                         .allowSpeedWhilePlaying = true});
    setShown(*_controls, hasText);
    setShown(*_text, textShown);
}

} // namespace orvel
