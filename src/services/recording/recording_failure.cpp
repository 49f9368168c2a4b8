/*
 * Turns a failed recording into the sentence a user reads. An exception is first reduced to its
 * text and, where it has one, a microphone reason; the words are picked only when the message is
 * built, in the language of the localizations passed in then.
 */
#include "services/recording/recording_failure.h"

#include "l10n/app_localizations.h"

namespace orvel {
namespace {

QString why(const AppLocalizations& l10n, CaptureFailure failure) {
    switch (failure) {
        using enum CaptureFailure;
    case storageFull:
        return l10n.recordingFailedStorageFull();
    case encoderStopped:
        return l10n.recordingFailedNotWritten();
    case fileRemoved:
        return l10n.recordingFailedFileRemoved();
    }
    Q_UNREACHABLE();
}

// A capture failure wins over a microphone one. The raw reason is the fallback, also for a
// microphone reason that the switch does not list.
QString why(const AppLocalizations& l10n, const RecordingFailure& failure) {
    if (failure.capture) {
        return why(l10n, *failure.capture);
    }
    if (!failure.microphone) {
        return failure.reason;
    }
    switch (*failure.microphone) {
        using enum MicrophoneException::Reason;
    case noDevice:
        return l10n.recordingFailedNoMicrophone();
    case notPermitted:
        return l10n.recordingFailedMicrophoneNotPermitted();
    case stopped:
        return l10n.recordingFailedMicrophoneStopped();
    }
    return failure.reason;
}

} // namespace

// Leaves `capture` empty, so a caller that knows the file was at fault must set it itself.
RecordingFailure RecordingFailure::of(const std::exception& error) {
    const auto* microphone = dynamic_cast<const MicrophoneException*>(&error);
    // A bare "Exception:" before the words tells the user nothing.
    constexpr QStringView noisePrefix = u"Exception:";
    QString reason = QString::fromUtf8(error.what());
    if (reason.startsWith(noisePrefix)) {
        // "Exception:  no input" becomes "no input"; the bound lets a bare prefix end as an empty
        // reason.
        qsizetype start = noisePrefix.size();
        while (start < reason.size() && reason[start].isSpace()) {
            ++start;
        }
        reason.remove(0, start);
    }
    return {.reason = reason,
            .microphone = microphone ? std::optional(microphone->reason()) : std::nullopt};
}

QString recordingFailedMessage(const AppLocalizations& l10n, const RecordingFailure& failure) {
    return l10n.recordingFailed(why(l10n, failure));
}

} // namespace orvel
