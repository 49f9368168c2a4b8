#pragma once

#include "platform/audio/microphone.h"
#include "utils/task.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace orvel {

struct SpeechRecognitionResult {
    /// Everything said since listening began.
    QString recognizedWords;
    bool isFinal = false;
};

struct SpeechRecognitionError {
    enum class Source { recognizer, microphone };

    QString message;
    Source source = Source::recognizer;
    /// The microphone's trouble, when it is the source.
    std::optional<MicrophoneException::Reason> microphone{};
};

/// `notListening` comes when the microphone is let go, `done` after the last result.
enum class SpeechRecognizerStatus { listening, notListening, done };

struct SpeechListenOptions {
    /// None is the recogniser's own default.
    std::optional<QString> localeId;
    bool onDevice = false;
    /// The silence after which listening ends by itself.
    std::optional<std::chrono::milliseconds> pauseFor;
};

class ListenFailedException : public std::runtime_error {
public:
    ListenFailedException() : std::runtime_error("The recogniser did not start listening") {}
};

/// Turns dictation into words, with partial results. An error ends the listening. Results and
/// signals come from the event loop, never from inside a call.
class SpeechRecognizer : public QObject {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(const SpeechRecognitionResult&)>;

    /// Whether there is anything to recognise speech with. Loads no model.
    [[nodiscard]] virtual QCoro::Task<bool> initialize() = 0;
    [[nodiscard]] virtual bool supportsLocale(const QString& localeId) const = 0;

    /// Replaces any earlier listening. Afterwards `isListening` or `lastError` tells how it went.
    [[nodiscard]] virtual QCoro::Task<> listen(SpeechListenOptions options,
                                               ResultHandler onResult) = 0;
    /// Ends after the final result of what was said so far.
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;
    /// Stops without any further result.
    [[nodiscard]] virtual QCoro::Task<> cancel() = 0;

    [[nodiscard]] virtual bool isListening() const = 0;
    /// The error since the last call of `listen`, if any.
    [[nodiscard]] virtual std::optional<SpeechRecognitionError> lastError() const = 0;

signals:
    void statusChanged(orvel::SpeechRecognizerStatus status);
    void errorOccurred(const orvel::SpeechRecognitionError& error);
};

} // namespace orvel
