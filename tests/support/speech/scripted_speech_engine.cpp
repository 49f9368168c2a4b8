/*
 * Answers speech calls as a script says, without any sound. Each operation goes through `answer`,
 * which logs it and returns a task that is resolved, rejected or held back; `valueAfter` adds a
 * result where one is due. Signals that the engine gives of its own accord are queued by `post`,
 * so they arrive after the call has returned.
 */
#include "support/speech/scripted_speech_engine.h"

namespace orvel::test {
namespace {

template <typename T>
QCoro::Task<T> valueAfter(QCoro::Task<> answered, T value) {
    // Rethrows when the answer was rejected; otherwise the value returned is the one fixed at the
    // time of the call.
    co_await answered;
    co_return value;
}

} // namespace

ScriptedSpeechEngine::ScriptedSpeechEngine(SpeechScript& script) : _script(script) {
    connect(this, &SpeechEngine::started, this, [this] { _heard = true; });
    for (const auto ended : {&SpeechEngine::completed, &SpeechEngine::cancelled}) {
        connect(this, ended, this, [this] { _heard = false; });
    }
}

QCoro::Task<bool> ScriptedSpeechEngine::setLanguage(QString locale) {
    return valueAfter(answer(u"setLanguage"_s, locale), !_script.refusedLocales.contains(locale));
}

QCoro::Task<> ScriptedSpeechEngine::setVoice(QString name, QString) {
    return answer(u"setVoice"_s, name);
}

QCoro::Task<> ScriptedSpeechEngine::setSpeechRate(double rate) {
    return answer(u"setSpeechRate"_s, QString::number(rate));
}

QCoro::Task<> ScriptedSpeechEngine::setVolume(double volume) {
    return answer(u"setVolume"_s, QString::number(volume));
}

QCoro::Task<> ScriptedSpeechEngine::setPitch(double pitch) {
    return answer(u"setPitch"_s, QString::number(pitch));
}

QCoro::Task<std::optional<QList<EngineVoice>>> ScriptedSpeechEngine::getVoices() {
    return valueAfter(answer(u"getVoices"_s), _script.voices);
}

QCoro::Task<SpeakResult> ScriptedSpeechEngine::speak(QString text) {
    _script.spoken.append(text);
    if (_script.startsByItself && _script.speakResult == SpeakResult::accepted) {
        post(&SpeechEngine::started);
    }
    return valueAfter(answer(u"speak"_s), _script.speakResult);
}

QCoro::Task<> ScriptedSpeechEngine::pause() {
    return answer(u"pause"_s);
}

QCoro::Task<> ScriptedSpeechEngine::stop() {
    // By default even an idle stop posts `cancelled`; with `quietWhenIdle` it does so only between
    // `started` and the end. The signal comes even if the answer stalls.
    if (_heard || !_script.quietWhenIdle) {
        post(&SpeechEngine::cancelled);
    }
    return answer(u"stop"_s);
}

void ScriptedSpeechEngine::reach(const QString& word) {
    // Needs an earlier `speak`. For "the" in "In the beginning" the position sent is 3.
    const QString text = _script.spoken.last();
    emit progressed(text, static_cast<int>(text.indexOf(word)));
}

void ScriptedSpeechEngine::answerStalled() {
    // The list is emptied first, so an operation that stalls while these are resolved waits for
    // the next call.
    for (const Promise<>& answered : std::exchange(_stalled, {})) {
        answered.resolve();
    }
}

QCoro::Task<> ScriptedSpeechEngine::answer(const QString& operation, const QString& argument) {
    // Trimming drops the space left by an empty argument: "stop " is logged as "stop".
    _script.calls.append(u"%1 %2"_s.arg(operation, argument).trimmed());
    const Promise<> answered;
    auto task = answered.task();
    if (_script.stalling.contains(operation)) {
        _stalled.append(answered);
    } else if (_script.throwing.contains(operation)) {
        answered.reject(std::runtime_error("Scripted failure"));
    } else {
        answered.resolve();
    }
    return task;
}

void ScriptedSpeechEngine::post(void (SpeechEngine::*signal)()) {
    QMetaObject::invokeMethod(this, [this, signal] { (this->*signal)(); }, Qt::QueuedConnection);
}

} // namespace orvel::test
