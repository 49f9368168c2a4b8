#pragma once

#include "platform/speech/speech_recognizer.h"

#include <QList>

namespace orvel {

struct DictationListenAttempt {
    /// None is the recogniser's own default.
    std::optional<QString> localeId;
    bool onDevice = false;

    bool operator==(const DictationListenAttempt&) const = default;
};

/// Recognisers often refuse a language or working offline, so there is more than one attempt.
[[nodiscard]] QList<DictationListenAttempt> dictationListenPlan(const QString& uiLanguage);

struct DictationOptions {
    /// The silence after which listening ends by itself.
    std::optional<std::chrono::milliseconds> pauseFor;
    std::function<bool()> shouldAbort;
};

/// Ends when an attempt is listening or `shouldAbort` says so. Throws the last attempt's failure.
[[nodiscard]] QCoro::Task<> listenForDictation(SpeechRecognizer& recognizer,
                                               SpeechRecognizer::ResultHandler onResult,
                                               QString uiLanguage, DictationOptions options = {});

/// Cancels and lets the recogniser settle. False when cancelling failed.
[[nodiscard]] QCoro::Task<bool> cancelDictationBestEffort(SpeechRecognizer& recognizer);

/// Whether the next attempt of the plan may fare better.
[[nodiscard]] bool isRecoverableDictationListenError(const SpeechRecognitionError& error);

} // namespace orvel
