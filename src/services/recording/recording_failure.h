#pragma once

#include "platform/audio/microphone.h"

#include <QString>

#include <exception>
#include <optional>

namespace orvel {

class AppLocalizations;

/// Why the file of a recording stopped growing, when it was not the microphone.
enum class CaptureFailure {
    /// The storage took no more of the file.
    storageFull,
    /// The encoder ended, or could not write the file, for another reason.
    encoderStopped,
    /// The file was deleted or moved away while it was written.
    fileRemoved,
};

/// Why a recording failed to start or broke off.
struct RecordingFailure {
    /// In the words of what failed, which are English.
    QString reason;
    /// Set when the microphone is why, which the user is told in words of their own language.
    std::optional<MicrophoneException::Reason> microphone{};
    /// Set when the file could not be written, which the user is told in their language too.
    std::optional<CaptureFailure> capture{};

    [[nodiscard]] static RecordingFailure of(const std::exception& error);

    bool operator==(const RecordingFailure&) const = default;
};

/// "Recording failed: " and why, in the user's language when the microphone or the file is why.
[[nodiscard]] QString recordingFailedMessage(const AppLocalizations& l10n,
                                             const RecordingFailure& failure);

} // namespace orvel
