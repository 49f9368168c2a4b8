#pragma once

#include "platform/audio/microphone.h"

#include <QString>

#include <exception>
#include <optional>

namespace orvel {

class AppLocalizations;

/// Why a recording failed to start or broke off.
struct RecordingFailure {
    /// In the words of what failed, which are English.
    QString reason;
    /// Set when the microphone is why, which the user is told in words of their own language.
    std::optional<MicrophoneException::Reason> microphone{};

    [[nodiscard]] static RecordingFailure of(const std::exception& error);

    bool operator==(const RecordingFailure&) const = default;
};

/// "Recording failed: " and why, the microphone's trouble in the user's language.
[[nodiscard]] QString recordingFailedMessage(const AppLocalizations& l10n,
                                             const RecordingFailure& failure);

} // namespace orvel
