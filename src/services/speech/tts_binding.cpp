/*
 * Holds one speech engine and puts a time limit and an error barrier around what is asked of it.
 * Requests go through `call`, which turns a slow or failing engine into an Outcome, and `ask` adds
 * a returned value to that. `initialize` runs `bind`, which sets language, rate, volume and pitch
 * before the voice list settles readiness, and `rebind` does the same with a fresh engine. Other
 * calls can run during a wait, so `_engine` and `_locale` are looked at again afterwards where a
 * step depends on them.
 */
#include "services/speech/tts_binding.h"

#include "platform/speech/speech_devices.h"
#include "services/speech/speech_locales.h"
#include "utils/async.h"
#include "utils/pattern.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(logSpeech, "orvel.speech")

constexpr int kickStops = 3;
constexpr auto kickStopGap = 80ms;
constexpr auto kickSettleTime = 120ms;

// Owns its share of the storage, so a question that outlasts its bound can still write its answer
// after `ask` has returned and its frame is gone.
template <typename T>
QCoro::Task<> keepAnswer(QCoro::Task<T> question, std::shared_ptr<std::optional<T>> answer) {
    answer->emplace(co_await std::move(question));
}

} // namespace

// Two straight lines that meet at normal speed: 0 gives 0.1, 0.5 gives 0.3, 1 gives 0.5 and 2
// gives 0.65. The clamp holds rates above about 4.33 at 1.0 and negative ones at 0.1.
double engineRateFor(double speechRate) {
    // NaN fails both comparisons inside std::clamp and would come out as NaN, so it counts as
    // normal speed.
    if (std::isnan(speechRate)) {
        return engineRateFor(1);
    }
    return std::clamp(speechRate > 1 ? 0.5 + 0.15 * (speechRate - 1) : 0.1 + 0.4 * speechRate, 0.1,
                      1.0);
}

bool isEngineServiceFailure(const QString& error) {
    // The -4 has to stand alone: "error -4" and "-4: gone" match, "-40" and "code-4" do not.
    static const Pattern serviceFailure(uR"(ERROR_SERVICE|(?:^|[\s-])-4(?:\D|$))",
                                        {.ignoreCase = true});
    return serviceFailure.hasMatch(error);
}

QCoro::Task<TtsBinding::Outcome> TtsBinding::call(Call request) {
    return call(std::move(request), _environment.channelBound);
}

// A timeout is kept apart from a failure because a slow engine may still carry out the request.
// The engine stays bound, and `_channelTimedOut` lets `noteEngineStarted` restore readiness later.
// An exception from the engine gives `failed` and leaves readiness as it was.
QCoro::Task<TtsBinding::Outcome> TtsBinding::call(Call request, std::chrono::milliseconds bound) {
    if (!_engine) {
        co_return Outcome::failed;
    }
    const QPointer self(this);
    try {
        co_await guarded(this, withTimeout(request(*_engine), bound));
        co_return Outcome::answered;
    } catch (const TimeoutError&) {
        _channelTimedOut = true;
        markEngineUnavailable();
        co_return Outcome::timedOut;
    } catch (const std::exception& error) {
        qCWarning(logSpeech) << "The speech engine failed:" << error.what();
    } catch (const Cancelled&) {
        // An engine that was replaced takes its calls with it.
        if (!self) {
            throw;
        }
    }
    co_return Outcome::failed;
}

// None covers both a timeout and a failure. A late answer still lands in the shared optional, but
// nobody reads it by then.
template <typename T>
QCoro::Task<std::optional<T>> TtsBinding::ask(std::function<QCoro::Task<T>(SpeechEngine&)> request,
                                              std::chrono::milliseconds bound) {
    // Shared, because a late answer still arrives.
    const auto answer = std::make_shared<std::optional<T>>();
    const Outcome outcome = co_await call(
        [&](SpeechEngine& engine) { return keepAnswer(request(engine), answer); }, bound);
    co_return outcome == Outcome::answered ? *answer : std::nullopt;
}

// The lambda copies `locale` because this function is no coroutine: its parameter is gone once the
// task has been returned.
QCoro::Task<std::optional<bool>> TtsBinding::setEngineLanguage(QString locale) {
    return ask<bool>([locale](SpeechEngine& engine) { return engine.setLanguage(locale); },
                     _environment.channelBound);
}

// The outer optional says whether the engine answered, the inner one whether it had a list. Both
// kinds of none become one, while an empty list stays distinct: `loadVoices` takes it as "no
// voices".
QCoro::Task<std::optional<QList<EngineVoice>>> TtsBinding::listEngineVoices() {
    const auto answer = co_await ask<std::optional<QList<EngineVoice>>>(&SpeechEngine::getVoices,
                                                                        _environment.channelBound);
    co_return answer.value_or(std::nullopt);
}

QCoro::Task<std::optional<SpeakResult>> TtsBinding::speak(QString text) {
    return ask<SpeakResult>([text](SpeechEngine& engine) { return engine.speak(text); },
                            _environment.speakChannelBound);
}

QCoro::Task<TtsBinding::Outcome> TtsBinding::pause() {
    return call(&SpeechEngine::pause);
}

QCoro::Task<TtsBinding::Outcome> TtsBinding::stop(std::chrono::milliseconds bound) {
    return call(&SpeechEngine::stop, bound);
}

QList<TtsVoice> TtsBinding::voices() const {
    return _report ? _report->voices : QList<TtsVoice>();
}

bool TtsBinding::hasVoiceForLocale(const QString& locale) const {
    const QString language = primaryLanguageSubtag(locale);
    return !_report || language.isEmpty() || _report->languages.contains(language);
}

// Callers that arrive during a binding wait for that one instead of creating a second engine, then
// switch to their own locale. An empty tag means en-US on a first binding and changes nothing on a
// ready one.
QCoro::Task<bool> TtsBinding::initialize(QString locale) {
    const QString tag = normalizeLocaleTag(locale);
    if (_ready || _initialization) {
        const bool ready = _ready || co_await guarded(this, _initialization->task());
        if (ready) {
            co_await setLocale(tag);
        }
        co_return ready;
    }

    const Promise<bool> initialization;
    _initialization = initialization;
    _locale = tag.isEmpty() ? u"en-US"_s : tag;
    co_await guarded(this, bind());
    // Cleared before it is resolved, so that a waiter that wakes up does not find a finished
    // initialisation still pending.
    _initialization.reset();
    initialization.resolve(_ready);
    co_return _ready;
}

QCoro::Task<> TtsBinding::bind() {
    _engine = _environment.devices.createEngine();
    _channelTimedOut = false;
    if (_environment.kickEngine) {
        co_await kickNativeEngine();
    }
    co_await setLanguageWithFallback(_locale);
    // A timeout does not count against the engine here, but a failed call does. `_engine` is
    // checked as well because a rebind may have dropped it during the waits.
    if (!co_await applyRateVolumeAndPitch() || !_engine) {
        _engine.reset();
        co_return;
    }
    // Comes before the voices are loaded, so that listeners are connected by the time readiness is
    // told.
    emit engineBound(_engine.get());

    // An engine that answers all else but cannot list its voices is taken to speak every language.
    if (!co_await loadVoices() && _engine && !_channelTimedOut) {
        setReady(true);
    }
    // The environment is shared by reference, so the wish for a kick survives a failed binding and
    // is met by the next one.
    if (_ready) {
        _environment.kickEngine = false;
    }
}

// Adds at least 3 × 80 + 120 = 360 ms to a binding. Outcomes are ignored, since `bind` sends the
// language, rate, volume and pitch again and judges those calls.
QCoro::Task<> TtsBinding::kickNativeEngine() {
    for (int count = 0; count < kickStops; ++count) {
        co_await stop(_environment.channelBound);
        co_await guarded(this, delay(kickStopGap));
    }
    co_await setEngineLanguage(_locale);
    co_await applyRateVolumeAndPitch();
    co_await guarded(this, delay(kickSettleTime));
}

QCoro::Task<bool> TtsBinding::applyRateVolumeAndPitch() {
    const Outcome rate = co_await applyRate();
    const Outcome volume = co_await call([](SpeechEngine& engine) { return engine.setVolume(1); });
    const Outcome pitch = co_await call([](SpeechEngine& engine) { return engine.setPitch(1); });
    co_return rate != Outcome::failed&& volume != Outcome::failed&& pitch != Outcome::failed;
}

QCoro::Task<TtsBinding::Outcome> TtsBinding::applyRate() {
    return call([rate = _engineRate](SpeechEngine& engine) { return engine.setSpeechRate(rate); });
}

QCoro::Task<> TtsBinding::applySelectedVoice() {
    if (_selectedVoice) {
        co_await call([voice = *_selectedVoice](SpeechEngine& engine) {
            return engine.setVoice(voice.name, voice.locale);
        });
    }
}

// `locale` must be a copy: callers pass `_locale` itself, and a reference would make the later
// comparisons with `_locale` always equal.
QCoro::Task<> TtsBinding::setLanguageWithFallback(QString locale) {
    const auto accepted = co_await setEngineLanguage(locale);
    // Only an explicit false leads to a fallback. None also differs from false, so a silent engine
    // keeps the requested locale.
    if (accepted != false) {
        co_return;
    }
    const auto listed = co_await listEngineVoices();
    QStringList candidates;
    for (const EngineVoice& voice : listed.value_or(QList<EngineVoice>())) {
        if (!voiceFromEngine(voice).notInstalled) {
            candidates.append(voice.locale);
        }
    }
    const auto fallback = fallbackLocaleForRequestedLocale(candidates, locale);
    // Another locale may have been asked for meanwhile.
    if (!fallback || fallback == locale || _locale != locale) {
        co_return;
    }
    // `_locale` moves to the fallback only after the engine has said yes, so a refused or
    // unanswered fallback leaves the request in place.
    if (co_await setEngineLanguage(*fallback) == true && _locale == locale) {
        _locale = *fallback;
    }
}

// Gives false when there is no list or no engine, which `bind` may still take as ready. An empty
// list gives true but makes the engine not ready.
QCoro::Task<bool> TtsBinding::loadVoices() {
    const auto listed = co_await listEngineVoices();
    if (!listed || !_engine) {
        co_return false;
    }
    const auto report = VoiceReport::of(*listed, _locale);
    const bool ready = !listed->isEmpty();
    // Both fields are set before one signal goes out, so listeners do not see new voices with old
    // readiness.
    if (report != _report || ready != _ready) {
        _report = report;
        _ready = ready;
        tellVoicesChanged();
    }
    co_return true;
}

// Before the engine is ready the request is dropped, not kept for later.
QCoro::Task<> TtsBinding::setLocale(QString locale) {
    const QString tag = normalizeLocaleTag(locale);
    if (!_ready || tag.isEmpty()) {
        co_return;
    }
    const bool same = std::exchange(_locale, tag) == tag;
    if (!hasVoiceForLocale(tag)) {
        _selectedVoice.reset();
        // The report exists here, since `hasVoiceForLocale` says yes without one. Its languages
        // stay, so a later return to a spoken language is still recognised.
        _report->voices.clear();
    } else if (!same) {
        _selectedVoice.reset();
        co_await setLanguageWithFallback(tag);
        co_await loadVoices();
    } else if (_selectedVoice) {
        co_await applySelectedVoice();
    } else {
        co_await setLanguageWithFallback(tag);
    }
    emit changed();
}

QCoro::Task<> TtsBinding::setVoice(std::optional<TtsVoice> voice) {
    // Stored and announced even when not ready. The signal precedes the engine call so that an
    // utterance under way is marked stale first.
    if (std::exchange(_selectedVoice, voice) != voice) {
        emit settingsChanged();
    }
    if (!_ready) {
        co_return;
    }
    if (voice) {
        co_await applySelectedVoice();
    } else if (hasVoiceForLocale(_locale)) {
        // With no voice chosen, setting the language again is what is sent in place of a voice.
        co_await setLanguageWithFallback(_locale);
    }
    emit changed();
}

QCoro::Task<> TtsBinding::setSpeechRate(double rate) {
    _speechRate = rate;
    const double engineRate = engineRateFor(rate);
    // Compares engine rates: 4.5 and 5 both clamp to 1.0, so going between them leaves an
    // utterance valid.
    if (std::exchange(_engineRate, engineRate) != engineRate) {
        emit settingsChanged();
    }
    if (_ready) {
        co_await applyRate();
    }
}

QCoro::Task<bool> TtsBinding::rebind() {
    _engine.reset();
    // Said at once, so that views also hear of it when the fresh engine fails.
    setReady(false);
    _environment.kickEngine = true;
    // Readiness is told once the fresh engine has the rate and the voice, not when it lists its
    // voices: a listener that spoke then would be heard at the wrong speed, in the wrong voice.
    _rebinding = true;
    bool ready = false;
    try {
        ready = co_await initialize(_locale);
        if (ready) {
            // A rate set while `_ready` was false was only stored, and `bind` does not send the
            // selected voice.
            co_await applyRate();
            co_await applySelectedVoice();
        }
    } catch (const Cancelled&) {
        // The object may be gone, as in `call`, so `endRebind` must not touch its members.
        throw;
    } catch (...) {
        endRebind();
        throw;
    }
    endRebind();
    co_return ready;
}

void TtsBinding::endRebind() {
    _rebinding = false;
    // However many changes were held back, they are told once, after `isReady` can be true again.
    if (std::exchange(_voicesNewsHeld, false)) {
        emit voicesChanged();
        emit changed();
    }
}

void TtsBinding::markEngineUnavailable() {
    setReady(false);
}

// Revives only an engine that timed out. One marked unavailable for another reason stays so.
void TtsBinding::noteEngineStarted() {
    if (std::exchange(_channelTimedOut, false)) {
        setReady(true);
    }
}

void TtsBinding::setReady(bool ready) {
    if (std::exchange(_ready, ready) != ready) {
        tellVoicesChanged();
    }
}

void TtsBinding::tellVoicesChanged() {
    if (_rebinding) {
        _voicesNewsHeld = true;
        return;
    }
    emit voicesChanged();
    emit changed();
}

} // namespace orvel
