#include "l10n/locale_formats.h"

#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "utils/literals.h"

#include <QLocale>

#include <algorithm>

namespace orvel {
namespace {

/// QLocale's own patterns write the year with two digits or spell the whole date out.
struct Patterns {
    QStringView tag;
    QStringView numericDate;
    QStringView shortDate;
    QStringView timeOfDay;
};

constexpr Patterns englishPatterns = {u"en", u"M/d/yyyy", u"MMM d, yyyy", u"h:mm AP"};
constexpr Patterns patterns[] = {
    {u"ar", u"d\u200F/M\u200F/yyyy", u"d MMM yyyy", u"h:mm AP"},
    {u"es", u"d/M/yyyy", u"d MMM yyyy", u"H:mm"},
    {u"fr", u"dd/MM/yyyy", u"d MMM yyyy", u"HH:mm"},
    {u"hi", u"d/M/yyyy", u"d MMM yyyy", u"h:mm ap"},
    {u"id", u"d/M/yyyy", u"d MMM yyyy", u"HH.mm"},
    {u"lo", u"d/M/yyyy", u"d MMM yyyy", u"H:mm"},
    {u"pt", u"dd/MM/yyyy", u"d 'de' MMM 'de' yyyy", u"HH:mm"},
    {u"zh", u"yyyy/M/d", u"yyyy年M月d日", u"HH:mm"},
    {u"zh_Hant", u"yyyy/M/d", u"yyyy年M月d日", u"APh:mm"},
};

const Patterns& patternsOf(const AppLocalizations& l10n) {
    const auto* found = std::ranges::find(patterns, l10n.language().tag, &Patterns::tag);
    return found == std::end(patterns) ? englishPatterns : *found;
}

QLocale qtLocaleOf(const AppLocalizations& l10n) {
    return QLocale(l10n.language().qtLocale);
}

QString withLatinDigits(QString text) {
    for (QChar& character : text) {
        if (character.isDigit()) {
            character = QChar(u'0' + character.digitValue());
        }
    }
    return text;
}

template <typename DateOrTime>
QString written(DateOrTime value, QStringView pattern, const AppLocalizations& l10n) {
    return withLatinDigits(qtLocaleOf(l10n).toString(value, pattern));
}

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
    constexpr QStringView twentyFourHourTags[] = {u"fr", u"id", u"lo", u"pt", u"zh"};
    if (std::ranges::count(twentyFourHourTags, l10n.language().tag) > 0) {
        return time.toString(u"HH:mm");
    }
    const int hour = time.hour() % 12;
    return u"%1:%2 %3"_s.arg(QString::number(hour == 0 ? 12 : hour), time.toString(u"mm"),
                             time.hour() < 12 ? l10n.timestampAm() : l10n.timestampPm());
}

} // namespace

QString formatLocaleDate(QDate date, const AppLocalizations& l10n) {
    const Patterns& own = patternsOf(l10n);
    return written(date, own.tag == l10n.language().tag ? own.numericDate : u"d/M/yyyy", l10n);
}

QString formatCompactDate(QDate date, const AppLocalizations& l10n) {
    return written(date, patternsOf(l10n).numericDate, l10n);
}

QString formatShortDate(QDate date, const AppLocalizations& l10n) {
    return written(date, patternsOf(l10n).shortDate, l10n);
}

QString formatTimeOfDay(QTime time, const AppLocalizations& l10n) {
    return written(time, patternsOf(l10n).timeOfDay, l10n);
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
    return date.year() == today.year()
               ? l10n.timestampThisYear(month, date.day(), time)
               : l10n.timestampOtherYear(month, date.day(), date.year(), time);
}

QString formatDecimal(qint64 number, const AppLocalizations& l10n) {
    // Qt's Arabic separator is shaped for Arabic-Indic digits; Latin ones take the comma.
    const QLocale locale = qtLocaleOf(l10n);
    return (locale.zeroDigit() == u"0" ? locale : QLocale(QLocale::English)).toString(number);
}

} // namespace orvel
