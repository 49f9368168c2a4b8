#pragma once

#include "platform/speech/speech_recognizer.h"

#include <QList>

namespace orvel::test {

/// How a scripted recogniser behaves, and what it was asked.
struct RecognizerScript {
    bool available = true;
    bool englishOnly = false;
    /// One for each of the next calls of `listen`.
    QList<SpeechRecognitionError> refusals;
    bool cancelThrows = false;

    QList<SpeechListenOptions> listens;
    int cancels = 0;
};

/// Hears what the test tells it to.
class ScriptedRecognizer final : public SpeechRecognizer {
public:
    explicit ScriptedRecognizer(RecognizerScript& script) : _script(script) {}

    QCoro::Task<bool> initialize() override;
    bool supportsLocale(const QString& localeId) const override;
    QCoro::Task<> listen(SpeechListenOptions options, ResultHandler onResult) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> cancel() override;
    bool isListening() const override { return _onResult != nullptr; }
    std::optional<SpeechRecognitionError> lastError() const override { return _lastError; }

    /// A partial result.
    void hear(const QString& words);
    /// The final result, as after a pause.
    void finish(const QString& words);
    void fail(const SpeechRecognitionError& error);

private:
    void endListening();

    RecognizerScript& _script;
    ResultHandler _onResult;
    std::optional<SpeechRecognitionError> _lastError;
};

} // namespace orvel::test
