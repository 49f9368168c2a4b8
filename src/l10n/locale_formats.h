#pragma once

#include <QDateTime>
#include <QString>

// Dates and times as the interface language writes them. Every language uses the digits
// 0 to 9, like the numbers inside its messages.
namespace orvel {

class AppLocalizations;

/// "5,004" in English and Arabic, "5.004" in Indonesian: a count grouped by thousands with the
/// language's mark.
[[nodiscard]] QString formatGroupedCount(qint64 count, const AppLocalizations& l10n);

/// "3/7/2025" in English, "07/03/2025" in French; day, month and year in Bislama and Hausa.
[[nodiscard]] QString formatLocaleDate(QDate date, const AppLocalizations& l10n);

/// When a take, comment or voice message was made: the time alone on the day of `now`, with month
/// and day on another day of that year, and with the year otherwise. Shown in local time.
[[nodiscard]] QString formatTimestamp(const QDateTime& moment, const QDateTime& now,
                                      const AppLocalizations& l10n);

/// When a backup was made: the time alone on the day of `now`, else the numeric date and the time.
/// Shown in local time.
[[nodiscard]] QString formatBackupTime(const QDateTime& moment, const QDateTime& now,
                                       const AppLocalizations& l10n);

} // namespace orvel
