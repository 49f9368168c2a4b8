/*
 * Speaks one text at a time and keeps state, sentence and offset in step with an engine whose
 * answers and events come in their own time. A start raises `_generation`, silences the old voice
 * through `makeWayFor` and passes the text from an offset on to `handToEngine`. Work that finds a
 * newer generation after a wait leaves the state alone. Engine events then drive state and
 * progress, with an estimate standing in until the engine reports positions. While `_cancelWait`
 * is set, an end event answers the stop under way instead of ending the utterance.
 */
#include "services/speech/tts_service.h"

#include "models/spoken_text/speech_rewrites.h"
#include "services/system/screen_wake_service.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr auto cancelWaitLimit = 500ms;
constexpr auto pauseAnswerWindow = 1500ms;
// Counted in a row: an accepted speak sets the streak back to 0.
constexpr int refusalsUntilReset = 2;

} // namespace

TtsService::TtsService(TtsEnvironment& environment, ScreenWakeService& screenWake)
    : _environment(environment), _binding(environment) {
    connect(&_binding, &TtsBinding::engineBound, this, &TtsService::listenTo);
    connect(&_binding, &TtsBinding::changed, this, &TtsService::changed);
    connect(&_binding, &TtsBinding::voicesChanged, this, &TtsService::voicesChanged);
    // The engine still holds words in the old voice or rate. Marking them stale makes `resume`
    // stop them and begin again at the start of the sentence.
    connect(&_binding, &TtsBinding::settingsChanged, this, [this] {
        if (isActive()) {
            _nativeUtteranceStale = true;
            _nativeStarted = false;
        }
    });
    connect(&_estimate, &SpeechEstimate::reached, this, [this](int offset) {
        if (!_cancelWait) {
            follow(offset);
        }
    });
    // The wake hold is refreshed only by `changed`, so a change of `_state` has to be followed by
    // that signal.
    connect(this, &TtsService::changed, &screenWake,
            [this, &screenWake] { screenWake.hold(this, isPlaying()); });
}

bool TtsService::hasVoiceForLocale(const QString& locale) const {
    return _binding.hasVoiceForLocale(locale);
}

bool TtsService::canSpeak(const QString& locale) const {
    return isReady() && hasVoiceForLocale(locale);
}

QCoro::Task<bool> TtsService::initialize(QString locale) {
    return _binding.initialize(std::move(locale));
}

QCoro::Task<> TtsService::setLocale(QString locale) {
    return _binding.setLocale(std::move(locale));
}

QCoro::Task<> TtsService::setVoice(std::optional<TtsVoice> voice) {
    return _binding.setVoice(std::move(voice));
}

QCoro::Task<> TtsService::setVoiceNamed(const QString& name) {
    // `voices` returns a fresh list, so it is kept: the iterator and `end()` must belong to the
    // same one.
    const auto listed = voices();
    const auto voice = std::ranges::find(listed, name, &TtsVoice::name);
    return voice == listed.end() ? readyTask() : setVoice(*voice);
}

QCoro::Task<> TtsService::setLocaleWithVoice(QString locale, QString voiceName) {
    co_await guarded(this, setLocale(std::move(locale)));
    // Read after the locale switch, which may have dropped the selection. A voice that is still
    // selected is not sent twice.
    if (const auto selected = selectedVoice();
        !voiceName.isEmpty() && (!selected || selected->name != voiceName)) {
        co_await guarded(this, setVoiceNamed(voiceName));
    }
}

QCoro::Task<> TtsService::setSpeechRate(double rate) {
    return _binding.setSpeechRate(rate);
}

// The old engine is told to stop while it is still bound, because `rebind` destroys it. Raising
// the generation afterwards makes operations that waited meanwhile give up.
QCoro::Task<bool> TtsService::reset() {
    co_await guarded(this, _binding.stop(_environment.channelBound));
    ++_generation;
    forgetProgress();
    _state = TtsState::stopped;
    _utterance = {};
    _wiped.reset();
    _nativeUtteranceStale = false;
    _speakFailureStreak = 0;

    const bool ready = co_await guarded(this, _binding.rebind());
    emit changed();
    co_return ready;
}

bool TtsService::canResumePausedUtterance(const QString& text) const {
    return isPaused() && !_nativeUtteranceStale && !text.isEmpty() && text == currentText();
}

QCoro::Task<bool> TtsService::speak(QString text, TtsSpeakOptions options) {
    std::optional<int> from;
    if (options.fromOffset) {
        // An offset past the end goes to the last character: 25 in a text of 10 becomes 9. Empty
        // text gives -1, which falls to `speakWhole` and is refused there.
        from = std::min(*options.fromOffset, static_cast<int>(text.size()) - 1);
    } else if (options.fromSentence) {
        const auto ranges = computeSentences(text);
        const int index = *options.fromSentence;
        if (index >= 0 && index < ranges.size()) {
            from = ranges[index].start;
        }
    }
    // A sentence is spoken from its start even when that is the start of the text.
    if (from && (*from > 0 || !options.fromOffset)) {
        co_return co_await speakRest(text, *from, options.normalizeReferences);
    }
    co_return co_await speakWhole(text, options.normalizeReferences);
}

// Shows the text as playing before the engine has accepted it, and takes that back on refusal.
// `speakRest` instead loads the text first and leaves the state to the engine's events.
QCoro::Task<bool> TtsService::speakWhole(QString text, bool normalizeReferences) {
    if (!canStart(text)) {
        co_return false;
    }
    const quint64 generation = ++_generation;
    _wiped.reset();
    if (!co_await makeWayFor(generation)) {
        co_return false;
    }
    load(text, normalizeReferences, 0);
    enter(TtsState::playing);
    // `enter` emits `changed`, and a listener may have started or stopped something in response.
    if (generation == _generation && co_await handToEngine(0)) {
        co_return true;
    }
    if (generation == _generation) {
        // The copy is taken before the text is cleared. With it `onNativeStart` can bring the
        // utterance back, provided nothing newer was started.
        _wiped = WipedSpeak{generation, _utterance};
        _utterance.text.clear();
        _utterance.engineText.clear();
        forgetProgress();
        enter(TtsState::stopped);
    }
    co_return false;
}

QCoro::Task<bool> TtsService::speakRest(QString text, int offset, bool normalizeReferences) {
    if (!canStart(text)) {
        co_return false;
    }
    const quint64 generation = ++_generation;
    load(text, normalizeReferences, offset);
    emit changed();
    // A failed handover leaves the text loaded and is only reported to the caller.
    co_return co_await makeWayFor(generation) && co_await handToEngine(offset);
}

// Resuming means handing over the remaining text as a new piece. With sentences at 0 and 20 and
// progress at 27, it goes on from 27, or from 20 if the utterance is stale or a stop is still
// running.
QCoro::Task<> TtsService::resume(QString text) {
    if (!canSpeak(locale())) {
        co_return;
    }
    const quint64 generation = ++_generation;
    int offset = progressOffset() < text.size() ? progressOffset() : 0;
    if (_nativeUtteranceStale || _stopping) {
        offset = trackingStateForOffset(sentences(), offset).start;
        // Set before the wait, so that even an overtaken resume leaves the offset at the start of
        // a sentence.
        _utterance.progressOffset = offset;
        _nativeStarted = false;
        if (!co_await makeWayFor(generation)) {
            co_return;
        }
        moveTo(offset);
    }
    if (!isPlaying()) {
        enter(TtsState::playing);
    }
    // The offset was checked against `text`, but the piece is cut from the loaded text, which may
    // be shorter.
    const int from = offset < currentText().size() ? offset : 0;
    if (!co_await handToEngine(from) && generation == _generation) {
        forgetProgress();
        enter(TtsState::stopped);
    }
}

// Paused on this very text, it simply resumes. Otherwise the offset decides: 27 in a sentence
// starting at 20 speaks from 20. An offset of 0 or past the end falls back to the sentence index,
// and without one to `resume`.
QCoro::Task<> TtsService::resumeTracked(QString text, TtsSpeakOptions options) {
    const bool normalize = options.normalizeReferences;
    // `resume` cuts its piece from `engineText`, so the wanted way of reading has to be applied
    // before it runs.
    _utterance.engineText = textForEngineMapped(currentText(), normalize).text;
    const int index = options.fromSentence.value_or(currentSentenceIndex());
    const int offset = options.fromOffset.value_or(progressOffset());
    const bool isPausedOnIt = isPaused() && currentText() == text;
    if (!isPausedOnIt && 0 < offset && offset < text.size()) {
        const int sentenceStart = trackingStateForOffset(computeSentences(text), offset).start;
        co_await speak(text, {.fromOffset = sentenceStart, .normalizeReferences = normalize});
    } else if (isPausedOnIt || index < 0) {
        co_await resume(text);
    } else {
        co_await speak(text, {.fromSentence = index, .normalizeReferences = normalize});
    }
}

QCoro::Task<> TtsService::pause() {
    // An engine that once answered too late is not ready, but may still be talking.
    if (!isReady() && !isPlaying()) {
        co_return;
    }
    const quint64 generation = _generation;
    // Set before the wait, because the voice may begin while the engine is still answering;
    // `onNativeStart` then silences it.
    _startWithdrawn = true;
    _pauseAnswerDeadline.setRemainingTime(pauseAnswerWindow);
    bool answered = false;
    if (isReady()) {
        // A count, not a flag, since a second pause can begin before the first is answered.
        ++_pausesAwaited;
        // A timeout counts as answered; only an outright failure leads to the stop below.
        answered = co_await guarded(this, _binding.pause()) != TtsBinding::Outcome::failed;
        --_pausesAwaited;
    }
    if (generation != _generation) {
        co_return;
    }
    if (!answered) {
        // The voice may run on: it is silenced, and a resume speaks on from its place as after
        // any pause.
        co_await stopAndAwaitCancel(_environment.channelBound);
        if (generation != _generation) {
            co_return;
        }
    }
    _estimate.pause();
    // `onNativePause` may already have entered the paused state during the wait.
    if (isPlaying()) {
        enter(TtsState::paused);
    }
}

// Sentence and progress are forgotten at once, but the state stays as it was until the engine has
// stopped. If the stop fails or something newer has begun, the state is left alone.
QCoro::Task<> TtsService::stop() {
    // An engine that once answered too late is not ready, but may still be talking, or begin.
    if (!isReady() && !isActive() && !awaitsStart()) {
        co_return;
    }
    const quint64 generation = ++_generation;
    _startWithdrawn = true;
    _utterance.sentence = {};
    _nativeUtteranceStale = false;
    forgetProgress();
    // One speaker is often stopped just as the next one starts.
    if (co_await stopAndAwaitCancel(_environment.channelBound) && generation == _generation) {
        enter(TtsState::stopped);
    }
}

bool TtsService::canStart(const QString& text) const {
    return !text.isEmpty() && canSpeak(locale());
}

void TtsService::load(const QString& text, bool normalizeReferences, int offset) {
    _utterance = {.text = text,
                  .engineText = textForEngineMapped(text, normalizeReferences).text,
                  .sentences = computeSentences(text)};
    _nativeStarted = false;
    // Comes last, because `moveTo` looks up the sentence and sets the estimate from the utterance
    // just filled in.
    moveTo(offset);
}

void TtsService::moveTo(int offset) {
    _nativeUtteranceStale = false;
    _utterance.progressOffset = offset;
    _utterance.sentence = trackingStateForOffset(sentences(), offset);
    _estimate.configure(_utterance.engineText, sentences(), speechRate(), offset);
}

// The offset moves with every report, but `changed` is emitted only for a new sentence. An offset
// outside all sentences keeps the current one.
void TtsService::follow(int offset) {
    _utterance.progressOffset = offset;
    const int index = sentenceIndexAt(sentences(), offset);
    if (index >= 0 && index != currentSentenceIndex()) {
        _utterance.sentence = {index, sentences()[index].start};
        emit changed();
    }
}

// Leaves text, sentences and the current sentence in place, so views can go on showing them.
void TtsService::forgetProgress() {
    _nativeStarted = false;
    _utterance.progressOffset = 0;
    _utterance.chunkStart.reset();
    _estimate.reset();
}

void TtsService::enter(TtsState state) {
    _state = state;
    emit changed();
}

// True only for an accepted piece on a ready engine. Timeouts and service failures give false
// without adding to the streak; other refusals count, and the second in a row starts a reset that
// is not waited for.
QCoro::Task<bool> TtsService::handToEngine(int offset) {
    const QString piece = _utterance.engineText.mid(offset);
    if (piece.isEmpty()) {
        co_return false;
    }
    // Both are set before the call, since the engine may report a start or progress before it
    // answers. Its positions count from the start of the piece, so `chunkStart` is needed to place
    // them in the whole text.
    _utterance.chunkStart = offset;
    _startWithdrawn = false;
    const auto result = co_await guarded(this, _binding.speak(piece));
    if (result == SpeakResult::serviceFailure) {
        _binding.markEngineUnavailable();
    }
    if (!result || !isReady()) {
        co_return false;
    }
    if (result == SpeakResult::accepted) {
        _speakFailureStreak = 0;
        co_return true;
    }
    if (++_speakFailureStreak >= refusalsUntilReset) {
        launch(reset());
    }
    co_return false;
}

// Later callers share the stop under way and its result, with the bound of the first. A round is
// repeated when a voice began during it and no end event followed; a failed stop ends the loop at
// once.
QCoro::Task<bool> TtsService::stopAndAwaitCancel(std::chrono::milliseconds bound) {
    // A second stop would earn a second cancel, which would end the utterance after this one.
    if (_stopping) {
        co_return co_await guarded(this, _stopping->task());
    }
    const Promise<bool> stopping;
    _stopping = stopping;
    bool stopped = false;
    do {
        _startedWhileStopping = false;
        stopped = co_await guarded(this, stopOnce(bound));
        // An engine that had nothing to cancel yet can begin the voice just after: it is stopped
        // again before anything new is handed over.
    } while (stopped && _startedWhileStopping);
    // Cleared before waiters are released, so that they do not take the finished stop for one
    // still running.
    _stopping.reset();
    stopping.resolve(stopped);
    co_return stopped;
}

QCoro::Task<bool> TtsService::stopOnce(std::chrono::milliseconds bound) {
    const Promise<> cancelled;
    // Must be set before the stop is sent, because the cancel may arrive before the stop is
    // answered. The local promise stays valid after `onNativeEnd` has taken the member.
    _cancelWait = cancelled;
    const bool stopped =
        co_await guarded(this, _binding.stop(bound)) != TtsBinding::Outcome::failed;
    // A stop that timed out still waits up to 500 ms for the cancel and counts as stopped.
    if (stopped) {
        try {
            co_await guarded(this, withTimeout(cancelled.task(), cancelWaitLimit));
        } catch (const TimeoutError&) {
            // An engine with nothing to cancel may not answer.
        }
    }
    _cancelWait.reset();
    co_return stopped;
}

QCoro::Task<bool> TtsService::makeWayFor(quint64 generation) {
    if (generation != _generation) {
        co_return false;
    }
    // The state alone is not enough: `onNativeStart` can launch a stop for a late voice while the
    // state is stopped.
    if (!isActive() && !_stopping) {
        co_return true;
    }
    const bool stopped = co_await stopAndAwaitCancel(_environment.speakChannelBound);
    // The old voice may still be running, so the new text is not handed over and the service falls
    // back to stopped.
    if (!stopped && generation == _generation) {
        forgetProgress();
        enter(TtsState::stopped);
    }
    co_return stopped&& generation == _generation;
}

void TtsService::listenTo(SpeechEngine* engine) {
    connect(engine, &SpeechEngine::started, this, &TtsService::onNativeStart);
    connect(engine, &SpeechEngine::continued, this, &TtsService::onNativeContinue);
    connect(engine, &SpeechEngine::completed, this, &TtsService::onNativeEnd);
    connect(engine, &SpeechEngine::cancelled, this, &TtsService::onNativeEnd);
    connect(engine, &SpeechEngine::paused, this, &TtsService::onNativePause);
    connect(engine, &SpeechEngine::progressed, this, &TtsService::onNativeProgress);
    connect(engine, &SpeechEngine::failed, this, &TtsService::onNativeError);
}

void TtsService::onNativeStart() {
    if (_stopping || (_startWithdrawn && (!isPlaying() || _pausesAwaited > 0))) {
        // The voice began after it was paused or stopped, or while the engine, which had nothing
        // to pause yet, was answering the pause: it must not be heard behind whatever plays now,
        // nor bring this utterance back.
        _wiped.reset();
        _binding.noteEngineStarted();
        // A stop under way sees the flag and runs another round; otherwise a new stop is launched.
        if (_stopping) {
            _startedWhileStopping = true;
        } else {
            launch(stopAndAwaitCancel(_environment.channelBound));
        }
        return;
    }
    // Say a speak takes 11 s against a bound of 10 s: `speakWhole` gives up and clears the text,
    // then the voice begins. The utterance is put back, and `noteEngineStarted` makes the engine
    // ready again. The copy is used once, and only for the same generation.
    const auto wiped = std::exchange(_wiped, std::nullopt);
    if (wiped && wiped->generation == _generation && currentText().isEmpty()) {
        _utterance = wiped->utterance;
        moveTo(progressOffset());
    }
    _binding.noteEngineStarted();
    _state = TtsState::playing;
    _nativeStarted = true;
    _estimate.start();
    emit changed();
}

void TtsService::onNativeContinue() {
    if (!_cancelWait) {
        _nativeStarted = true;
        _estimate.start();
        enter(TtsState::playing);
    }
}

// During a stop, the end only releases the waiter and progress stays, which lets a pause that had
// to stop the engine resume from its place. Otherwise the utterance is over: the index becomes -1
// and the text remains.
void TtsService::onNativeEnd() {
    if (const auto wait = std::exchange(_cancelWait, std::nullopt)) {
        _startedWhileStopping = false;
        wait->resolve();
        return;
    }
    _utterance.sentence.index = -1;
    forgetProgress();
    enter(TtsState::stopped);
}

void TtsService::onNativePause() {
    // Pause events count only within 1500 ms of a call to `pause`. A default QDeadlineTimer has
    // already expired, so events before the first call are ignored too.
    if (_cancelWait || _pauseAnswerDeadline.hasExpired()) {
        return;
    }
    _estimate.pause();
    if (!isPaused()) {
        enter(TtsState::paused);
    }
}

void TtsService::onNativeProgress(const QString& text, int start) {
    if (_cancelWait || sentences().isEmpty()) {
        return;
    }
    _nativeStarted = true;
    // A guess that went on beside the facts would pull the highlight back and forth.
    _estimate.reset();
    // Without a known piece, positions are taken from the start of the current sentence.
    follow(adjustProgressOffset(_utterance.chunkStart.value_or(currentSentenceStart()), start,
                                _utterance.engineText, text));
}

void TtsService::onNativeError(const QString& error) {
    // The waiter is released first, so that `onNativeEnd` finds no wait and really ends the
    // utterance. `speechFailed` comes last, when state and readiness are already up to date.
    if (const auto wait = std::exchange(_cancelWait, std::nullopt)) {
        _startedWhileStopping = false;
        wait->resolve();
    }
    onNativeEnd();
    if (isEngineServiceFailure(error)) {
        _binding.markEngineUnavailable();
    }
    emit speechFailed();
}

int ttsActiveDisplaySentenceIndex(const ReadAloudText& text,
                                  const QList<SentenceRange>& displayRanges, const TtsService& tts,
                                  int spokenIndexOverride) {
    return ttsActiveDisplaySentenceIndex(text, displayRanges, TtsReading::of(tts),
                                         spokenIndexOverride);
}

TtsReading TtsReading::of(const TtsService& tts) {
    return {.text = tts.currentText(),
            .sentences = tts.sentences(),
            .sentenceIndex = tts.currentSentenceIndex()};
}

// Spoken and shown sentences may be divided differently, so the start offset is mapped, not the
// index. Gives -1 when the service read another text or the index is out of range.
int ttsActiveDisplaySentenceIndex(const ReadAloudText& text,
                                  const QList<SentenceRange>& displayRanges,
                                  const TtsReading& reading, int spokenIndexOverride) {
    const int index = reading.sentenceIndex >= 0 ? reading.sentenceIndex : spokenIndexOverride;
    if (reading.text != text.spokenText || index < 0 || index >= reading.sentences.size()) {
        return -1;
    }
    return displaySentenceIndexForSpokenOffset(text, displayRanges, reading.sentences[index].start);
}

} // namespace orvel
