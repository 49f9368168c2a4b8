#pragma once

#include <QString>

#include <exception>

namespace orvel {

class AppLocalizations;

/// What the user is told of a failed backup: the message of the backup's own failures, the
/// backend's text of a refused call, else a short text of what went wrong.
[[nodiscard]] QString cloudBackupErrorMessage(const AppLocalizations& l10n,
                                              const std::exception_ptr& error);

/// The sentence that tells of a failed backup, its reason set apart: the backend's words are
/// English, and a right-to-left sentence would otherwise scatter their figures, dashes and
/// parentheses among its own words.
[[nodiscard]] QString cloudBackupFailedMessage(const AppLocalizations& l10n,
                                               const std::exception_ptr& error);

} // namespace orvel
