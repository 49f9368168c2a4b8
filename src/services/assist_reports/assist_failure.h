#pragma once

#include <QString>

namespace orvel {

class AppLocalizations;

/// Why a request to the assistant left nothing to show. It is kept as a kind, not as words, so
/// that what the user reads follows the interface language as it changes.
enum class AssistFailure : quint8 {
    /// No assistant is set up on this device.
    unavailable,
    /// The assistant could not be reached or gave no usable answer.
    failed,
    /// The user stopped waiting for the answer.
    cancelled,
};

/// The failure in words of `l10n`'s language.
[[nodiscard]] QString assistFailureText(AssistFailure failure, const AppLocalizations& l10n);

} // namespace orvel
