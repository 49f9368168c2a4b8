/*
 * Words times and audio positions for the interface. Ages under a week go through one set of
 * thresholds shared by the activity list and the progress summary, which differ only in the
 * messages they pass in. From a week on, both fall back to the local date.
 */
#include "models/formats/time_format.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_formats.h"

namespace orvel {
namespace {

using namespace std::chrono;

/// The messages for an age of less than a week.
struct AgeWording {
    // Pointers to member functions, so the message is looked up in whichever localization the
    // caller passes.
    QString (AppLocalizations::*justNow)() const;
    QString (AppLocalizations::*minutesAgo)(qint64) const;
    QString (AppLocalizations::*hoursAgo)(qint64) const;
    QString (AppLocalizations::*daysAgo)(qint64) const;
};

constexpr AgeWording activityWording = {
    &AppLocalizations::relativeTimeJustNow, &AppLocalizations::relativeTimeMinutesAgo,
    &AppLocalizations::relativeTimeHoursAgo, &AppLocalizations::relativeTimeDaysAgo};

constexpr AgeWording lastCheckedWording = {
    &AppLocalizations::progressLastCheckedJustNow, &AppLocalizations::progressLastCheckedMinutesAgo,
    &AppLocalizations::progressLastCheckedHoursAgo, &AppLocalizations::progressLastCheckedDaysAgo};

// Gives nothing from exactly 7 days on, leaving the caller to write a date in its own words.
std::optional<QString> recentAge(microseconds age, const AgeWording& wording,
                                 const AppLocalizations& l10n) {
    // A time ahead of now, as when two clocks differ, gives a negative age and also lands here.
    if (age < minutes(1)) {
        return (l10n.*wording.justNow)();
    }
    if (age < hours(1)) {
        // The division drops the remainder, so 119 seconds is 1 minute. As the branches above took
        // smaller ages, the number is at least 1 in each unit.
        return (l10n.*wording.minutesAgo)(age / minutes(1));
    }
    if (age < days(1)) {
        return (l10n.*wording.hoursAgo)(age / hours(1));
    }
    if (age < weeks(1)) {
        return (l10n.*wording.daysAgo)(age / days(1));
    }
    return std::nullopt;
}

} // namespace

QString localDate(Timestamp time, const AppLocalizations& l10n) {
    // The conversion to local time must precede taking the date: near midnight, the user's day can
    // differ from the day in UTC.
    return formatLocaleDate(time.toLocal().toDateTime().date(), l10n);
}

QString formatTimestamp(Timestamp time, Timestamp now, const AppLocalizations& l10n) {
    return formatTimestamp(time.toDateTime(), now.toDateTime(), l10n);
}

QString formatRelativeTime(Timestamp time, Timestamp now, const AppLocalizations& l10n) {
    const auto recent = recentAge(now - time, activityWording, l10n);
    return recent ? *recent : localDate(time, l10n);
}

QString formatProgressLastChecked(Timestamp time, Timestamp now, const AppLocalizations& l10n) {
    const auto recent = recentAge(now - time, lastCheckedWording, l10n);
    // Here the date is set into a sentence, whereas the activity wording shows it bare.
    return recent ? *recent : l10n.progressLastCheckedOnDate(localDate(time, l10n));
}

QString audioReferenceChipLabel(const AppLocalizations& l10n, std::optional<qint64> startMs,
                                std::optional<qint64> endMs) {
    // An end without a start is ignored. A start of 0 ms still counts, since only its presence is
    // tested.
    if (!startMs) {
        return {};
    }
    const QString start = formatAudioPositionMs(*startMs);
    return endMs ? l10n.audioReferenceRange(start, formatAudioPositionMs(*endMs))
                 : l10n.audioReferencePoint(start);
}

} // namespace orvel
