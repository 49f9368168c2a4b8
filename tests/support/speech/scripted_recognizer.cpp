/*
 * Plays a speech recogniser from a script. `listen` keeps the result handler, whose presence alone
 * means listening; `hear` and `finish` feed it, and every ending goes through `endListening`.
 * Errors and status changes are queued, so they reach listeners only once control is back in the
 * event loop.
 */
#include "support/speech/scripted_recognizer.h"

#include "utils/async.h"

namespace orvel::test {

QCoro::Task<bool> ScriptedRecognizer::initialize() {
    const bool available = _script.available;
    co_await delay({});
    co_return available;
}

bool ScriptedRecognizer::supportsLocale(const QString& localeId) const {
    return !_script.englishOnly || localeId.startsWith(u"en");
}

QCoro::Task<> ScriptedRecognizer::listen(SpeechListenOptions options, ResultHandler onResult) {
    _script.listens.append(options);
    _lastError.reset();
    if (_script.refusals.isEmpty()) {
        _onResult = std::move(onResult);
    } else {
        fail(_script.refusals.takeFirst());
    }
    return readyTask();
}

QCoro::Task<> ScriptedRecognizer::stop() {
    endListening();
    return delay({});
}

QCoro::Task<> ScriptedRecognizer::cancel() {
    ++_script.cancels;
    if (_script.cancelThrows) {
        // Thrown before `endListening`, so a failed cancel leaves the recogniser listening.
        throw std::runtime_error("Scripted failure");
    }
    endListening();
    co_return;
}

void ScriptedRecognizer::hear(const QString& words) {
    if (const ResultHandler onResult = _onResult) {
        onResult({.recognizedWords = words});
    }
}

void ScriptedRecognizer::finish(const QString& words) {
    if (const ResultHandler onResult = _onResult) {
        // Clears the member, which is why the handler was copied first. The handler then runs with
        // `isListening` already false, ahead of the queued statuses.
        endListening();
        onResult({.recognizedWords = words, .isFinal = true});
    }
}

void ScriptedRecognizer::fail(const SpeechRecognitionError& error) {
    _lastError = error;
    QMetaObject::invokeMethod(
        this, [this, error] { emit errorOccurred(error); }, Qt::QueuedConnection);
    endListening();
}

void ScriptedRecognizer::endListening() {
    // Only the first ending finds a handler, so a refused `listen` with none held reports its
    // error but no status.
    if (std::exchange(_onResult, nullptr)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit statusChanged(SpeechRecognizerStatus::notListening);
                emit statusChanged(SpeechRecognizerStatus::done);
            },
            Qt::QueuedConnection);
    }
}

} // namespace orvel::test
