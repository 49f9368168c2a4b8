#include "utils/timestamp.h"

#include "utils/pattern.h"

#include <QDateTime>

#include <ostream>

namespace orvel {
namespace {

using namespace std::chrono;

/// Keeps the difference of any two parsed times within 64 bits of microseconds.
constexpr int furthestYear = 99'999;

enum Group { Year = 1, Month, Day, Hour, Minute, Second, Fraction, ZoneText, ZoneHour, ZoneMinute };

const Pattern& isoPattern() {
    static const Pattern pattern(uR"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                                 uR"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                                 uR"((?: ?([zZ]|[-+](\d\d)(?::?(\d\d))?))?)?$)");
    return pattern;
}

microseconds fractionOfSecond(QStringView digits) {
    int value = 0;
    for (qsizetype i = 0; i < 6; ++i) {
        value = value * 10 + (i < digits.size() ? digits[i].digitValue() : 0);
    }
    return microseconds(value);
}

QDate epochDate() {
    return {1970, 1, 1};
}

/// The instant at which the local clock shows `wallTime`.
microseconds localInstant(microseconds wallTime) {
    const auto offsetAt = [](microseconds instant) {
        return seconds(
            QDateTime::fromSecsSinceEpoch(floor<seconds>(instant).count()).offsetFromUtc());
    };
    // A time that a clock change repeats or skips is read with the offset before the change.
    const seconds before = offsetAt(wallTime - 24h);
    const seconds after = offsetAt(wallTime - before);
    const bool isPastChange = after != before && offsetAt(wallTime - after) == after;
    return wallTime - (isPastChange ? after : before);
}

} // namespace

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime) {
    return fromMilliseconds(dateTime.toMSecsSinceEpoch(),
                            dateTime.timeSpec() == Qt::LocalTime ? Zone::local : Zone::utc);
}

std::optional<Timestamp> Timestamp::tryParse(const QString& text) {
    const auto match = isoPattern().firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    const auto number = [&match](Group group) { return match->capturedView(group).toInt(); };

    // ISO-8601 has a year 0 and QDate has none.
    const int year = number(Year);
    const QDate date(year > 0 ? year : year - 1, number(Month), number(Day));
    const microseconds timeOfDay = hours(number(Hour)) + minutes(number(Minute)) +
                                   seconds(number(Second)) +
                                   fractionOfSecond(match->capturedView(Fraction));
    if (!date.isValid() || std::abs(year) > furthestYear || number(Minute) > 59 ||
        number(Second) > 60 || (number(Hour) > 23 && timeOfDay != 24h)) {
        return std::nullopt;
    }
    const microseconds wallTime = days(epochDate().daysTo(date)) + timeOfDay;

    const QStringView zone = match->capturedView(ZoneText);
    if (zone.isEmpty()) {
        return Timestamp(localInstant(wallTime).count(), Zone::local);
    }
    const minutes offset = hours(number(ZoneHour)) + minutes(number(ZoneMinute));
    return Timestamp((wallTime - (zone.startsWith(u'-') ? -offset : offset)).count(), Zone::utc);
}

QString Timestamp::toIso8601() const {
    const QDateTime dateTime = toDateTime();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int year = date.year() > 0 ? date.year() : date.year() + 1;

    QString text = QString::asprintf(year >= 0 && year <= 9999 ? "%04d" : "%+07d", year);
    text += QString::asprintf("-%02d-%02dT%02d:%02d:%02d.%03d", date.month(), date.day(),
                              time.hour(), time.minute(), time.second(), time.msec());
    if (const qint64 rest = _microseconds - millisecondsSinceEpoch() * 1000; rest != 0) {
        text += QString::asprintf("%03lld", rest);
    }
    if (isUtc()) {
        text += u'Z';
    }
    return text;
}

QDateTime Timestamp::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(),
                                          isUtc() ? Qt::UTC : Qt::LocalTime);
}

std::ostream& operator<<(std::ostream& stream, const Timestamp& time) {
    return stream << time.toIso8601().toStdString();
}

} // namespace orvel
