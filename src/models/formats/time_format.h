#pragma once

#include "utils/clock_label.h"
#include "utils/timestamp.h"

namespace orvel {

class AppLocalizations;

/// When a take or comment was made: the time alone today, with the day or the year as needed.
[[nodiscard]] QString formatTimestamp(Timestamp time, Timestamp now, const AppLocalizations& l10n);

/// "just now", "5m ago", "2h ago", "3d ago", and the date from a week on.
[[nodiscard]] QString formatRelativeTime(Timestamp time, Timestamp now,
                                         const AppLocalizations& l10n);

/// The same steps in the words of the progress summary.
[[nodiscard]] QString formatProgressLastChecked(Timestamp time, Timestamp now,
                                                const AppLocalizations& l10n);

/// The day of `time` where the user is, as the interface language writes a short date.
[[nodiscard]] QString localDate(Timestamp time, const AppLocalizations& l10n);

/// "at 0:07" or "from 0:07 to 0:12"; empty without a start.
[[nodiscard]] QString audioReferenceChipLabel(const AppLocalizations& l10n,
                                              std::optional<qint64> startMs,
                                              std::optional<qint64> endMs);

} // namespace orvel
