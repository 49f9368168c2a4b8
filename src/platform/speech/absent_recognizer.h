/*
 * Gives fixed answers and uses no device: `listen` ends without calling its result handler, and
 * `lastError` stays empty, so a caller learns that speech is missing from `initialize` or
 * `supportsLocale`, not from an error.
 */
#pragma once

#include "platform/speech/speech_recognizer.h"
#include "utils/async.h"

namespace orvel {

/// The recogniser of a build without dictation: never available.
class AbsentRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<bool> initialize() override { return readyTask(false); }
    bool supportsLocale(const QString&) const override { return false; }
    QCoro::Task<> listen(SpeechListenOptions, ResultHandler) override { return readyTask(); }
    QCoro::Task<> stop() override { return readyTask(); }
    QCoro::Task<> cancel() override { return readyTask(); }
    bool isListening() const override { return false; }
    std::optional<SpeechRecognitionError> lastError() const override { return std::nullopt; }
};

} // namespace orvel
