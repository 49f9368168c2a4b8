/*
 * Reads one card text at a time over the shared speech service and keeps its place in the card's
 * saved state. A press parks whatever else plays, remembers the card's key and text, claims
 * playback and hands the text to the service. Notices from the service then come back through
 * `handleSpeechState`, which updates the saved state and gives playback up on pause or end. A
 * reading counts as this one's only while the service's current text equals the remembered text.
 */
#include "services/reference_playback/card_text_reading.h"

#include "utils/async.h"

#include <algorithm>
#include <utility>

namespace orvel {

CardTextReading::CardTextReading(TtsService& tts, CardTextReadingHost& host, QObject* parent)
    : QObject(parent), _tts(tts), _host(host) {}

void CardTextReading::remember(const QString& key, const QString& text) {
    _key = key;
    _text = text;
    noteSpokenSentence();
}

void CardTextReading::clear() {
    // The key is taken out first because the signal must still name the card whose mark goes away.
    const QString key = std::exchange(_key, QString());
    _text.clear();
    if (_spokenSentence != -1) {
        _spokenSentence = -1;
        emit spokenSentenceChanged(key, -1);
    }
}

void CardTextReading::noteSpokenSentence() {
    const int sentence = !_key.isEmpty() && _tts.isActive() && _tts.currentText() == _text
                             ? _tts.currentSentenceIndex()
                             : -1;
    if (sentence != _spokenSentence) {
        _spokenSentence = sentence;
        emit spokenSentenceChanged(_key, sentence);
    }
}

int CardTextReading::currentSentenceIndex() const {
    // The service's index can be negative; a saved place then falls back to sentence 0, since -1
    // is what a stopped state stores.
    return std::max(_tts.currentSentenceIndex(), 0);
}

void CardTextReading::persistState(const QString& key, PlayerState state, const QString& text) {
    PreservedPlaybackState saved = _host.savedStateForCard(key);
    if (state == PlayerState::stopped) {
        saved.ttsSentenceIndex = -1;
        saved.ttsResumeOffset = 0;
    } else if (_tts.currentText() == text) {
        saved.ttsSentenceIndex = currentSentenceIndex();
        saved.ttsResumeOffset = _tts.progressOffset();
    }
    saved.playerState = state;
    _host.saveStateForCard(key, saved);
}

void CardTextReading::persistActiveState(PlayerState state) {
    if (!_key.isEmpty() && !_text.isEmpty()) {
        persistState(_key, state, _text);
    }
}

bool CardTextReading::isLive(const QString& key, const QString& text) const {
    return !key.isEmpty() && key == _key && text == _text && _tts.currentText() == text &&
           _tts.isActive();
}

InlineReadingState CardTextReading::viewState(const QString& key, const QString& text) const {
    if (isLive(key, text)) {
        return {true, _tts.isPaused(), _tts.isPlaying()};
    }
    // A card that is not live shows as paused if its saved place can be resumed, so its button
    // offers to go on.
    const bool resumable = _host.savedStateForCard(key).isResumableReading();
    return {resumable, resumable, false};
}

bool CardTextReading::isActive() const {
    return !_key.isEmpty() && !_text.isEmpty() && _tts.currentText() == _text && _tts.isActive();
}

bool CardTextReading::isSpeaking() const {
    return isActive() && _tts.isPlaying();
}

QCoro::Task<bool> CardTextReading::start(QString text, TtsSpeakOptions options, bool resume) {
    // While the service takes the text on it may report it paused or stopped; that is no news
    // of the reading.
    ++_starts;
    bool accepted = true;
    try {
        if (resume) {
            co_await guarded(this, _tts.resumeTracked(text, options));
        } else {
            accepted = co_await guarded(this, _tts.speak(text, options));
        }
    } catch (const Cancelled&) {
        // Cancellation passes through without touching members; any other failure gives the count
        // back first, or later pause and stop notices would be ignored for good.
        throw;
    } catch (...) {
        --_starts;
        throw;
    }
    --_starts;
    // Asks for the state once more, since pause and stop notices were skipped during the start.
    // The count must drop first, or this look would be skipped too.
    _host.handleTtsStateChanged();
    co_return accepted;
}

void CardTextReading::abandon(const QString& key, const QString& text) {
    persistState(key, PlayerState::stopped, text);
    clear();
    _host.releasePlaybackFocusIfOwned();
    emit changed();
}

QCoro::Task<> CardTextReading::toggle(InlineText request) {
    const QString& text = request.text;
    if (text.isEmpty()) {
        co_return;
    }
    const PreservedPlaybackState saved = _host.savedStateForCard(request.key);
    const bool resumable = saved.isResumableReading();
    const TtsSpeakOptions resumeAt{.fromSentence = saved.ttsSentenceIndex,
                                   .fromOffset = saved.ttsResumeOffset,
                                   .normalizeReferences = request.normalizeReferences};

    if (_tts.currentText() == text && _tts.isPlaying()) {
        // The place is read before the pause and written after it, over anything a notice stored
        // meanwhile: paused in sentence 4 at offset 120, the card resumes from exactly there.
        const int sentence = currentSentenceIndex();
        const int offset = _tts.progressOffset();
        co_await guarded(this, _tts.pause());
        remember(request.key, text);
        PreservedPlaybackState paused = _host.savedStateForCard(request.key);
        paused.playerState = PlayerState::paused;
        paused.ttsSentenceIndex = sentence;
        paused.ttsResumeOffset = offset;
        _host.saveStateForCard(request.key, paused);
        emit changed();
        co_return;
    }
    if (_tts.currentText() == text && _tts.isPaused()) {
        // An utterance the service can pick up again needs neither a voice check nor a locale;
        // otherwise the text is spoken anew from the saved place and needs both.
        const bool canResume = _tts.canResumePausedUtterance(text);
        if (!canResume && !_tts.hasVoiceForLocale(request.locale)) {
            co_return;
        }
        co_await _host.pauseAudioForTts();
        remember(request.key, text);
        if (!canResume) {
            co_await guarded(this, _tts.setLocale(request.locale));
        }
        _host.claimPlaybackFocus();
        co_await start(text, resumeAt, true);
        co_return;
    }
    if (!_tts.canSpeak(request.locale)) {
        emit voiceMissing();
        co_return;
    }
    // The outgoing card's place must be saved before `remember` replaces the key and text it is
    // stored under.
    if ((_key != request.key || _text != text) && _tts.isActive()) {
        persistActiveState(PlayerState::paused);
    }
    co_await _host.parkScriptureForReading();
    co_await _host.pauseAudioForTts();
    remember(request.key, text);
    co_await guarded(this, _tts.setLocale(request.locale));
    _host.claimPlaybackFocus();
    if (resumable) {
        co_await start(text, resumeAt, true);
        co_return;
    }
    // Only a fresh start can be refused here; `start` reports a resume as accepted whenever it
    // returns.
    if (!co_await start(text, {.normalizeReferences = request.normalizeReferences}, false)) {
        abandon(request.key, text);
    }
}

QCoro::Task<> CardTextReading::speakFromSentence(InlineText request, int sentenceIndex) {
    const QString& text = request.text;
    if (text.isEmpty()) {
        co_return;
    }
    if ((_key != request.key || _text != text) && _tts.isActive()) {
        persistActiveState(PlayerState::paused);
    }
    co_await _host.parkScriptureForReading();
    if (!_tts.canSpeak(request.locale)) {
        co_return;
    }
    co_await _host.pauseAudioForTts();
    remember(request.key, text);
    co_await guarded(this, _tts.setLocale(request.locale));
    _host.claimPlaybackFocus();
    // The tapped sentence decides where to begin, so the card's saved sentence and offset are not
    // consulted.
    if (!co_await start(
            text,
            {.fromSentence = sentenceIndex, .normalizeReferences = request.normalizeReferences},
            false)) {
        abandon(request.key, text);
    }
}

QCoro::Task<> CardTextReading::pauseForSwitch(bool stopEngine) {
    if (_key.isEmpty() || _text.isEmpty()) {
        co_return;
    }
    persistState(_key, PlayerState::paused, _text);
    if (_tts.currentText() == _text && _tts.isActive()) {
        if (stopEngine) {
            // Clearing before the stop makes the resulting notice find no reading, so it cannot
            // replace the paused state just saved with a stopped one.
            clear();
            co_await guarded(this, _tts.stop());
        } else if (_tts.isPlaying()) {
            co_await guarded(this, _tts.pause());
        }
    }
    emit changed();
}

void CardTextReading::handleSpeechState() {
    noteSpokenSentence();
    const bool live = !_key.isEmpty() && !_text.isEmpty() && _tts.currentText() == _text;
    // During a start only a playing notice counts; a pause or stop reported then may belong to the
    // handover.
    if (!live || (_starts > 0 && !_tts.isPlaying())) {
        return;
    }
    const QString key = _key;
    if (_tts.isPlaying()) {
        // Stored only on the change to playing, so the saved sentence does not follow each later
        // notice; pausing records the current one.
        if (_host.savedStateForCard(key).playerState != PlayerState::playing) {
            persistState(key, PlayerState::playing, _text);
            emit changed();
        }
        return;
    }
    if (_tts.isPaused()) {
        persistState(key, PlayerState::paused, _text);
        _host.releasePlaybackFocusIfOwned();
        emit changed();
        return;
    }
    // The service is now neither playing nor paused. A resumable saved state means the reading was
    // parked and keeps its place; otherwise the text has ended, and the card goes back to sentence
    // -1 and offset 0.
    if (!_host.savedStateForCard(key).isResumableReading()) {
        persistState(key, PlayerState::stopped, _text);
        clear();
    }
    _host.releasePlaybackFocusIfOwned();
    emit changed();
}

} // namespace orvel
