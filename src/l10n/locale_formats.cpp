/*
 * Writes counts, dates and times in the conventions of a catalogue's language, with the digits 0
 * to 9 in counts and numeric dates. Digit grouping and date output lean on QLocale, while date
 * patterns, month names and the choice of clock come from tables here and from the catalogue. Both
 * moment formatters convert to local time before they compare days, and share one way of writing
 * the time.
 */
#include "l10n/locale_formats.h"

#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "utils/literals.h"

#include <QLocale>

#include <algorithm>

namespace orvel {
namespace {

/// QLocale's own short format writes the year with two digits.
struct NumericDate {
    QStringView tag;
    QStringView pattern;
};

/// A language without a pattern here, such as Bislama or Hausa, writes day, month and year.
constexpr NumericDate numericDates[] = {
    {u"ar", u"d\u200F/M\u200F/yyyy"},
    {u"en", u"M/d/yyyy"},
    {u"es", u"d/M/yyyy"},
    {u"fr", u"dd/MM/yyyy"},
    {u"hi", u"d/M/yyyy"},
    {u"id", u"d/M/yyyy"},
    {u"lo", u"d/M/yyyy"},
    {u"pt", u"dd/MM/yyyy"},
    {u"zh", u"yyyy/M/d"},
    {u"zh_Hant", u"yyyy/M/d"},
};
constexpr QStringView plainNumericDate = u"d/M/yyyy";

// Goes by the row's Qt locale, not its tag, so Bislama and Hausa get the English one.
QLocale qtLocaleOf(const AppLocalizations& l10n) {
    return QLocale(l10n.language().qtLocale);
}

// Replaces decimal digits of any script by value, so "٣" becomes "3"; separators and direction
// marks stay as they are.
QString withLatinDigits(QString text) {
    for (QChar& character : text) {
        if (character.isDigit()) {
            character = QChar(u'0' + character.digitValue());
        }
    }
    return text;
}

// The month must be 1 to 12, as it indexes the array unchecked. An invalid date has month 0, so
// callers rule that out first.
QString timestampMonth(int month, const AppLocalizations& l10n) {
    constexpr QString (AppLocalizations::* names[])() const = {
        &AppLocalizations::timestampMonthJan, &AppLocalizations::timestampMonthFeb,
        &AppLocalizations::timestampMonthMar, &AppLocalizations::timestampMonthApr,
        &AppLocalizations::timestampMonthMay, &AppLocalizations::timestampMonthJun,
        &AppLocalizations::timestampMonthJul, &AppLocalizations::timestampMonthAug,
        &AppLocalizations::timestampMonthSep, &AppLocalizations::timestampMonthOct,
        &AppLocalizations::timestampMonthNov, &AppLocalizations::timestampMonthDec,
    };
    return (l10n.*names[month - 1])();
}

QString timestampTime(QTime time, const AppLocalizations& l10n) {
    // Tags are compared whole, so "zh" does not cover "zh_Hant", which gets the 12-hour clock.
    constexpr QStringView twentyFourHourTags[] = {u"fr", u"id", u"lo", u"pt", u"zh"};
    if (std::ranges::count(twentyFourHourTags, l10n.language().tag) > 0) {
        return time.toString(u"HH:mm");
    }
    // Midnight and noon both leave 0 here and are written as 12: 0:05 gives 12:05 with the AM
    // text, 12:30 gives 12:30 with the PM text, and 13:05 gives 1:05.
    const int hour = time.hour() % 12;
    return u"%1:%2 %3"_s.arg(QString::number(hour == 0 ? 12 : hour), time.toString(u"mm"),
                             time.hour() < 12 ? l10n.timestampAm() : l10n.timestampPm());
}

} // namespace

QString formatGroupedCount(qint64 count, const AppLocalizations& l10n) {
    const QLocale locale = qtLocaleOf(l10n);
    // The grouping mark of a language's own digits does not go with 0 to 9, which group with a
    // comma there.
    const QString separator = locale.zeroDigit() == u"0" ? locale.groupSeparator() : u","_s;
    QString text = QString::number(count);
    const qsizetype sign = count < 0 ? 1 : 0;
    // Works from the right, so an insertion never shifts the places still to come: 1234567 is
    // split at 4, then at 1. Stopping at the sign keeps -123 from becoming "-,123".
    for (qsizetype at = text.size() - 3; at > sign; at -= 3) {
        text.insert(at, separator);
    }
    return text;
}

QString formatLocaleDate(QDate date, const AppLocalizations& l10n) {
    const auto* own = std::ranges::find(numericDates, l10n.language().tag, &NumericDate::tag);
    const QStringView pattern = own == std::end(numericDates) ? plainNumericDate : own->pattern;
    return withLatinDigits(qtLocaleOf(l10n).toString(date, pattern));
}

QString formatTimestamp(const QDateTime& moment, const QDateTime& now,
                        const AppLocalizations& l10n) {
    const QDateTime local = moment.toLocalTime();
    if (!local.isValid()) {
        return {};
    }
    const QDate date = local.date();
    const QDate today = now.toLocalTime().date();
    QString time = timestampTime(local.time(), l10n);
    if (date == today) {
        return time;
    }
    const QString month = timestampMonth(date.month(), l10n);
    // The calendar year decides, not the time elapsed: on 1 January, a moment from the day before
    // is already written with its year.
    return date.year() == today.year()
               ? l10n.timestampThisYear(month, date.day(), time)
               : l10n.timestampOtherYear(month, date.day(), date.year(), time);
}

// Differs from formatTimestamp on other days, where the numeric date, year included, precedes the
// time.
QString formatBackupTime(const QDateTime& moment, const QDateTime& now,
                         const AppLocalizations& l10n) {
    const QDateTime local = moment.toLocalTime();
    if (!local.isValid()) {
        return {};
    }
    const QString time = timestampTime(local.time(), l10n);
    if (local.date() == now.toLocalTime().date()) {
        return time;
    }
    return formatLocaleDate(local.date(), l10n) + u' ' + time;
}

} // namespace orvel
