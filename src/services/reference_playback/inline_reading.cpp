#include "services/reference_playback/inline_reading.h"

#include "providers/settings/settings_store.h"
#include "services/reference_playback/undo_unless_gone.h"
#include "utils/async.h"

#include <algorithm>
#include <utility>

namespace orvel {

InlineReading::InlineReading(TtsService& tts, const SettingsStore& settings,
                             InlineReadingHost& host, InlineReadingPolicy policy,
                             std::chrono::milliseconds startLimit, QObject* parent)
    : QObject(parent),
      _tts(tts),
      _settings(settings),
      _host(host),
      _policy(policy),
      _lateStart(tts, startLimit) {
    // Begun is begun: a new speed or voice later has the engine speak on afresh, and that is no
    // start to give up. Another text that begins is not this reading's start.
    connect(&_tts, &TtsService::changed, this, [this] {
        if (!_text.isEmpty() && _tts.currentText() == _text) {
            _lateStart.clearIfStarted();
        }
    });
}

QCoro::Task<> InlineReading::chooseVoice(const QString& locale) {
    return _tts.setLocaleWithVoice(locale, _settings.ttsVoiceName());
}

InlineText InlineReading::resolved(InlineText text) const {
    if (text.key.isEmpty()) {
        text.key = _host.currentReadingKey();
    }
    if (text.locale.isEmpty()) {
        text.locale = _host.currentReadingLocale();
    }
    return text;
}

PreservedPlaybackState InlineReading::savedState(const QString& key) const {
    return _host.readingSavedState(key).value_or(PreservedPlaybackState{});
}

bool InlineReading::owns(const QString& key, const QString& text) const {
    return !key.isEmpty() && !text.isEmpty() && key == _key && text == _text;
}

bool InlineReading::hasVoice(const QString& locale, bool starting) const {
    return starting && _policy.startNeedsReadyService ? _tts.canSpeak(locale)
                                                      : _tts.hasVoiceForLocale(locale);
}

void InlineReading::remember(const QString& key, const QString& text) {
    _key = key;
    _text = text;
    _rememberedTurn = _turns;
    noteSpokenSentence();
}

void InlineReading::giveUpPlayback() {
    // A card that took over since holds playback now, under the same claim. A reading pressed
    // since that never began leaves it with this one.
    if (_takenOverTurn <= _rememberedTurn) {
        _host.releasePlaybackFocusIfOwned();
    }
}

void InlineReading::clear() {
    const QString key = std::exchange(_key, QString());
    _text.clear();
    if (_spokenSentence != -1) {
        _spokenSentence = -1;
        emit spokenSentenceChanged(key, -1);
    }
}

void InlineReading::noteSpokenSentence() {
    const int sentence = !_key.isEmpty() && _tts.isActive() && _tts.currentText() == _text
                             ? _tts.currentSentenceIndex()
                             : -1;
    if (sentence != _spokenSentence) {
        _spokenSentence = sentence;
        emit spokenSentenceChanged(_key, sentence);
    }
}

int InlineReading::currentSentenceIndex() const {
    return std::max(_tts.currentSentenceIndex(), 0);
}

void InlineReading::persistState(const QString& key, PlayerState state, const QString& text) {
    PreservedPlaybackState saved = savedState(key);
    if (state == PlayerState::stopped) {
        saved.ttsSentenceIndex = -1;
        saved.ttsResumeOffset = 0;
    } else if (_tts.currentText() == text) {
        saved.ttsSentenceIndex = currentSentenceIndex();
        saved.ttsResumeOffset = _tts.progressOffset();
    }
    saved.playerState = state;
    _host.saveReadingState(key, saved);
}

bool InlineReading::isLive(const QString& key, const QString& text) const {
    return owns(key, text) && _tts.currentText() == text && _tts.isActive();
}

InlineReadingState InlineReading::viewState(const QString& key, const QString& text) const {
    if (isLive(key, text)) {
        return {true, _tts.isPaused(), _tts.isPlaying()};
    }
    const bool resumable = !text.isEmpty() && savedState(key).isResumableReading();
    return {resumable, resumable, false};
}

bool InlineReading::isActive() const {
    return isLive(_key, _text);
}

bool InlineReading::isSpeaking() const {
    return isActive() && _tts.isPlaying();
}

QCoro::Task<bool> InlineReading::start(QString text, TtsSpeakOptions options, bool resume) {
    // While the service takes the text on it may report it paused or stopped; with the policy
    // that is no news of the reading.
    ++_starts;
    _lateStart.clear();
    const quint64 turn = _turns;
    bool accepted = true;
    {
        const auto started = undoUnlessGone(this, [this] { --_starts; });
        if (resume) {
            co_await guarded(this, _tts.resumeTracked(text, options));
        } else {
            accepted = co_await guarded(this, _tts.speak(text, options));
        }
    }
    // A card that took over while the service took the words on is the one heard: the reading
    // waits, paused, where the card found it.
    if (turn != _turns && _starts == 0 && _tts.currentText() == text &&
        (_tts.isActive() || _tts.awaitsStart())) {
        co_await guarded(this, _tts.pause());
        co_return accepted;
    }
    if (_policy.ignoresNoticesWhileStarting) {
        _host.recheckSpeech();
    }
    // Taken on is not begun: an engine that stays silent gives the card up as a refusal would.
    if (accepted && _starts == 0 && !_tts.nativeStarted()) {
        _lateStart.begin([this, key = _key, text] { launch(giveUpLateStart(key, text)); });
    }
    co_return accepted;
}

void InlineReading::refused(const QString& key, const QString& text) {
    // A start that gave way to a newer one leaves the reading to it.
    if (_starts > 0) {
        return;
    }
    if (_policy.keepsCardStates) {
        persistState(key, PlayerState::stopped, text);
    }
    // An engine that answered too late may still begin: until then the reading keeps its place.
    if (_tts.awaitsStart()) {
        _lateStart.begin([this, key, text] { launch(giveUpLateStart(key, text)); });
    } else {
        clear();
        giveUpPlayback();
    }
    emit changed();
}

QCoro::Task<> InlineReading::giveUpLateStart(QString key, QString text) {
    _lateStart.clear();
    // The service counts a text it handed on as playing until the engine begins or refuses it.
    const bool silent = _tts.isPlaying() && !_tts.nativeStarted() && _tts.currentText() == text;
    if (_starts > 0 || !owns(key, text) || (_tts.isActive() && !silent)) {
        co_return;
    }
    if (_policy.keepsCardStates) {
        persistState(key, PlayerState::stopped, text);
    }
    clear();
    giveUpPlayback();
    emit changed();
    if (silent || _tts.awaitsStart()) {
        co_await guarded(this, _tts.stop());
    }
}

QCoro::Task<std::optional<quint64>> InlineReading::takeTurn(InlineText text) {
    if (_policy.keepsCardStates && (_key != text.key || _text != text.text) && _tts.isActive() &&
        !_key.isEmpty() && !_text.isEmpty()) {
        persistState(_key, PlayerState::paused, _text);
    }
    // A card pressed while the one before was parked for this reading takes over instead.
    if (!co_await _host.parkForReading()) {
        co_return std::nullopt;
    }
    co_return ++_turns;
}

QCoro::Task<> InlineReading::pause(InlineText request) {
    if (!_policy.keepsCardStates) {
        co_await guarded(this, _tts.pause());
        co_return;
    }
    const int sentence = currentSentenceIndex();
    const int offset = _tts.progressOffset();
    co_await guarded(this, _tts.pause());
    remember(request.key, request.text);
    PreservedPlaybackState paused = savedState(request.key);
    paused.playerState = PlayerState::paused;
    paused.ttsSentenceIndex = sentence;
    paused.ttsResumeOffset = offset;
    _host.saveReadingState(request.key, paused);
    emit changed();
}

QCoro::Task<> InlineReading::resumePaused(InlineText request, TtsSpeakOptions resumeAt) {
    if (_policy.stopsAudioBeforeVoiceCheck) {
        co_await _host.silenceForReading();
    }
    const bool canResume = _tts.canResumePausedUtterance(request.text);
    if (!canResume && !hasVoice(request.locale, false)) {
        co_return;
    }
    if (!_policy.stopsAudioBeforeVoiceCheck) {
        co_await _host.silenceForReading();
    }
    remember(request.key, request.text);
    if (!canResume) {
        co_await guarded(this, chooseVoice(request.locale));
    }
    _host.claimPlaybackFocus();
    co_await start(request.text, resumeAt, true);
}

QCoro::Task<bool> InlineReading::claimWithVoice(quint64 turn, InlineText request) {
    // Each wait may end after a later press has taken the turn, which then goes on alone.
    if (turn != _turns) {
        co_return false;
    }
    remember(request.key, request.text);
    co_await guarded(this, chooseVoice(request.locale));
    if (turn != _turns) {
        co_return false;
    }
    _host.claimPlaybackFocus();
    co_return true;
}

QCoro::Task<> InlineReading::toggle(InlineText request) {
    co_await _host.settleBeforeReading();
    request = resolved(std::move(request));
    const QString& text = request.text;
    if (text.isEmpty()) {
        co_return;
    }
    const std::optional<PreservedPlaybackState> saved = _host.readingSavedState(request.key);
    const bool resumable = saved && saved->isResumableReading();
    const TtsSpeakOptions resumeAt{
        .fromSentence = saved ? std::optional(saved->ttsSentenceIndex) : std::nullopt,
        .fromOffset = saved ? std::optional(saved->ttsResumeOffset) : std::nullopt,
        .normalizeReferences = request.normalizeReferences,
    };
    const bool same = _tts.currentText() == text;
    if (same && _tts.isPlaying() && (!_policy.needsOwnership || owns(request.key, text))) {
        co_await pause(std::move(request));
        co_return;
    }
    if (same && _tts.isPaused() && (!_policy.needsOwnership || _host.ownsPlayback() || resumable)) {
        co_await resumePaused(std::move(request), resumeAt);
        co_return;
    }
    if (!hasVoice(request.locale, true)) {
        emit voiceMissing();
        co_return;
    }
    const std::optional<quint64> turn = co_await takeTurn(request);
    if (!turn) {
        co_return;
    }
    co_await _host.silenceForReading();
    if (!co_await guarded(this, claimWithVoice(*turn, request))) {
        co_return;
    }
    if (resumable) {
        co_await start(text, resumeAt, true);
        co_return;
    }
    if (!co_await start(text, {.normalizeReferences = request.normalizeReferences}, false)) {
        refused(request.key, text);
    }
}

QCoro::Task<> InlineReading::speakFromSentence(InlineText request, int sentenceIndex) {
    co_await _host.settleBeforeReading();
    request = resolved(std::move(request));
    const QString& text = request.text;
    if (text.isEmpty()) {
        co_return;
    }
    const std::optional<quint64> turn = co_await takeTurn(request);
    if (!turn) {
        co_return;
    }
    if (_policy.stopsAudioBeforeVoiceCheck) {
        co_await _host.silenceForReading();
    }
    if (!hasVoice(request.locale, true)) {
        co_return;
    }
    if (!_policy.stopsAudioBeforeVoiceCheck) {
        co_await _host.silenceForReading();
    }
    if (!co_await guarded(this, claimWithVoice(*turn, request))) {
        co_return;
    }
    if (!co_await start(
            text,
            {.fromSentence = sentenceIndex, .normalizeReferences = request.normalizeReferences},
            false)) {
        refused(request.key, text);
    }
}

QCoro::Task<> InlineReading::pauseForSwitch(bool stopEngine) {
    // A reading still starting gives way to the card that takes over.
    _takenOverTurn = ++_turns;
    if (_key.isEmpty() || _text.isEmpty()) {
        co_return;
    }
    persistState(_key, PlayerState::paused, _text);
    if (_tts.currentText() == _text && _tts.isActive()) {
        if (stopEngine) {
            clear();
            co_await guarded(this, _tts.stop());
        } else if (_tts.isPlaying()) {
            co_await guarded(this, _tts.pause());
        }
    }
    emit changed();
}

void InlineReading::handleSpeechState() {
    noteSpokenSentence();
    const bool live = !_key.isEmpty() && !_text.isEmpty() && _tts.currentText() == _text;
    if (!live || !_host.isCurrentReading(_key, _text) ||
        (_policy.ignoresNoticesWhileStarting && _starts > 0 && !_tts.isPlaying())) {
        return;
    }
    const QString key = _key;
    if (_tts.isPlaying()) {
        if (_policy.storesEveryNotice || savedState(key).playerState != PlayerState::playing) {
            persistState(key, PlayerState::playing, _text);
            emit changed();
        }
        _host.showReadingState(PlayerState::playing);
        return;
    }
    // Words handed to an engine that has not begun on them neither pause nor end the reading.
    if (_tts.awaitsStart()) {
        return;
    }
    if (_tts.isPaused()) {
        persistState(key, PlayerState::paused, _text);
        _host.showReadingState(PlayerState::paused);
        giveUpPlayback();
        emit changed();
        return;
    }
    speechEnded(key);
}

void InlineReading::speechEnded(const QString& key) {
    // The service reports the text as stopped while it takes it on; only the end of a reading
    // that was under way gives playback up, else a reading that starts would sound unowned.
    if (!_host.readingUnderWay()) {
        return;
    }
    if (savedState(key).isResumableReading()) {
        _host.showReadingState(PlayerState::paused);
    } else {
        persistState(key, PlayerState::stopped, _text);
        _host.showReadingState(PlayerState::stopped);
        if (_policy.keepsCardStates) {
            clear();
        }
    }
    giveUpPlayback();
    emit changed();
}

} // namespace orvel
