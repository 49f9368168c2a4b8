/*
 * Starts speech recognition by trying a short list of settings in turn until one listens. After a
 * failed attempt the recogniser is cancelled and given a moment before the next. The caller's
 * abort check is asked again around the waits, and an abort ends the task without an exception.
 */
#include "services/speech/dictation.h"

#include "services/speech/speech_locales.h"
#include "utils/async.h"

namespace orvel {
namespace {

constexpr std::chrono::milliseconds settleTime{50};

} // namespace

// For "fr" this gives "fr-FR" on the device, then "fr-FR" without that demand, then no locale at
// all.
QList<DictationListenAttempt> dictationListenPlan(const QString& uiLanguage) {
    const QString locale = ttsLocaleFor(uiLanguage);
    return {{locale, true}, {locale, false}, {std::nullopt, false}};
}

QCoro::Task<> listenForDictation(SpeechRecognizer& recognizer,
                                 SpeechRecognizer::ResultHandler onResult, QString uiLanguage,
                                 DictationOptions options) {
    const auto aborted = [&options] { return options.shouldAbort && options.shouldAbort(); };
    std::exception_ptr failure;
    for (const DictationListenAttempt& attempt : dictationListenPlan(uiLanguage)) {
        if (aborted()) {
            co_return;
        }
        try {
            const SpeechListenOptions listenOptions{attempt.localeId, attempt.onDevice,
                                                    options.pauseFor};
            // The handler is passed without being moved, since a later attempt needs it again.
            co_await guarded(&recognizer, recognizer.listen(listenOptions, onResult));
            // Returning without an exception is not enough: the recogniser must also report no
            // error and be listening.
            if (!recognizer.lastError() && recognizer.isListening()) {
                co_return;
            }
            failure = std::make_exception_ptr(ListenFailedException());
        } catch (const std::exception&) {
            // Stored rather than handled here, because a catch block cannot contain co_await and
            // the cancelling has to wait.
            failure = std::current_exception();
        }
        if (aborted()) {
            co_return;
        }
        const bool cancelled = co_await cancelDictationBestEffort(recognizer);
        if (aborted()) {
            co_return;
        }
        // With the recogniser still uncancelled no further attempt is made, and this attempt's
        // failure is thrown.
        if (!cancelled) {
            break;
        }
    }
    // Never null here: the plan is not empty, and an attempt that neither returns nor aborts has
    // set it.
    std::rethrow_exception(failure);
}

QCoro::Task<bool> cancelDictationBestEffort(SpeechRecognizer& recognizer) {
    try {
        co_await guarded(&recognizer, recognizer.cancel());
    } catch (const std::exception&) {
        co_return false;
    }
    co_await guarded(&recognizer, delay(settleTime));
    co_return true;
}

bool isRecoverableDictationListenError(const SpeechRecognitionError& error) {
    return error.message.contains(u"language_unavailable", Qt::CaseInsensitive) ||
           error.message.contains(u"language not available", Qt::CaseInsensitive);
}

} // namespace orvel
