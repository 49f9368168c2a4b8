#include "utils/timestamp.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <ctime>
#include <mutex>
#include <ostream>

namespace orvel {
namespace {

using namespace std::chrono;

/// How long the C library's reading of the local zone is trusted.
constexpr milliseconds localZoneFreshness = 1s;

/// The local clock's offset from UTC at the instant, as the C library, which Qt asks too, gives
/// it. Qt has the library read the zone afresh at every conversion, which costs a look at the disk:
/// here that is done at most once a second, as a list shows the times of thousands of records. A
/// change of the zone while the application runs shows within that second.
std::optional<seconds> localOffsetOfInstant(qint64 secondsSinceEpoch) {
    static std::mutex guard;
    static QDeadlineTimer zoneRead;
    {
        const std::scoped_lock lock(guard);
        if (zoneRead.hasExpired()) {
            tzset();
            zoneRead.setRemainingTime(localZoneFreshness);
        }
    }
    const auto time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts{};
    if (localtime_r(&time, &parts) == nullptr) {
        return std::nullopt;
    }
    return seconds(parts.tm_gmtoff);
}

/// Keeps the difference of any two parsed times within 64 bits of microseconds: a time is read only
/// when it falls within this many years of year 0 in UTC. Its text may name the year beyond, which
/// a local clock shows in the first or last hours of that span.
constexpr int furthestYear = 99'999;

/// The parts of an ISO-8601 text, each empty where the text has none.
struct IsoParts {
    QStringView year, month, day, hour, minute, second, fraction, zone, zoneHour, zoneMinute;
};

/// Reads a text from the front. A step that fails may have taken part of it.
class IsoReader {
public:
    explicit IsoReader(QStringView text) : _rest(text) {}

    [[nodiscard]] QStringView rest() const { return _rest; }

    [[nodiscard]] qsizetype digitsAhead() const {
        return std::ranges::find_if_not(_rest, [](QChar c) { return c >= u'0' && c <= u'9'; }) -
               _rest.begin();
    }

    /// Takes the next character if it is one of `choices`.
    bool skipAny(QStringView choices) {
        if (_rest.isEmpty() || !choices.contains(_rest.front())) {
            return false;
        }
        _rest = _rest.sliced(1);
        return true;
    }

    /// Takes exactly `count` ASCII digits into `part`, or nothing.
    bool digits(qsizetype count, QStringView& part) {
        if (digitsAhead() < count) {
            return false;
        }
        part = _rest.first(count);
        _rest = _rest.sliced(count);
        return true;
    }

    /// Takes all the ASCII digits ahead, of which there must be one.
    bool allDigits(QStringView& part) {
        return digits(std::max<qsizetype>(digitsAhead(), 1), part);
    }

private:
    QStringView _rest;
};

/// Takes what `step` reads, or, when it fails, nothing.
template <typename Step>
void optionally(IsoReader& reader, Step step) {
    IsoReader trial = reader;
    if (step(trial)) {
        reader = trial;
    }
}

/// `[ T]hh`, then optionally `[:]mm`, `[:]ss` and `[.,]` with the fraction, each within the one
/// before.
bool readClock(IsoReader& reader, IsoParts& parts) {
    if (!reader.skipAny(u" T") || !reader.digits(2, parts.hour)) {
        return false;
    }
    optionally(reader, [&parts](IsoReader& minute) {
        minute.skipAny(u":");
        if (!minute.digits(2, parts.minute)) {
            return false;
        }
        optionally(minute, [&parts](IsoReader& second) {
            second.skipAny(u":");
            if (!second.digits(2, parts.second)) {
                return false;
            }
            optionally(second, [&parts](IsoReader& fraction) {
                return fraction.skipAny(u".,") && fraction.allDigits(parts.fraction);
            });
            return true;
        });
        return true;
    });
    return true;
}

/// An optional space, then `Z` or an offset: a sign, hours, and optionally `[:]mm`.
bool readZone(IsoReader& reader, IsoParts& parts) {
    reader.skipAny(u" ");
    const QStringView start = reader.rest();
    if (!reader.skipAny(u"zZ")) {
        if (!reader.skipAny(u"+-") || !reader.digits(2, parts.zoneHour)) {
            return false;
        }
        optionally(reader, [&parts](IsoReader& minute) {
            minute.skipAny(u":");
            return minute.digits(2, parts.zoneMinute);
        });
    }
    parts.zone = start.first(start.size() - reader.rest().size());
    return true;
}

/// The basic and the extended form, with a year of four to six digits, optionally a time of day
/// and with that optionally a zone; the whole text or nothing.
std::optional<IsoParts> readIsoParts(QStringView text) {
    const qsizetype sign = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    const qsizetype yearDigits = IsoReader(text.sliced(sign)).digitsAhead();
    // In the basic form only the length of the whole tells where the year ends.
    for (qsizetype length = std::min<qsizetype>(yearDigits, 6); length >= 4; --length) {
        IsoParts parts{.year = text.first(sign + length)};
        IsoReader reader(text.sliced(sign + length));
        reader.skipAny(u"-");
        if (!reader.digits(2, parts.month)) {
            continue;
        }
        reader.skipAny(u"-");
        if (!reader.digits(2, parts.day)) {
            continue;
        }
        optionally(reader, [&parts](IsoReader& time) {
            if (!readClock(time, parts)) {
                return false;
            }
            optionally(time, [&parts](IsoReader& zone) { return readZone(zone, parts); });
            return true;
        });
        if (reader.rest().isEmpty()) {
            return parts;
        }
    }
    return std::nullopt;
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

/// The offset from UTC of the local clock when it shows `wallTime`. It depends on the whole
/// seconds alone, because every offset is a whole number of seconds.
seconds localOffsetAt(microseconds wallTime) {
    const auto offsetAt = [](microseconds instant) {
        return seconds(
            QDateTime::fromSecsSinceEpoch(floor<seconds>(instant).count()).offsetFromUtc());
    };
    // A time that a clock change repeats or skips is read with the offset before the change.
    const seconds before = offsetAt(wallTime - 24h);
    const seconds after = offsetAt(wallTime - before);
    const bool isPastChange = after != before && offsetAt(wallTime - after) == after;
    return isPastChange ? after : before;
}

/// An instant and its zone as a text gives them, before the local clock is consulted.
struct ParsedTime {
    microseconds wallTime;
    std::optional<minutes> offset;
};

std::optional<ParsedTime> parseIso(const QString& text) {
    const auto parts = readIsoParts(text);
    if (!parts) {
        return std::nullopt;
    }

    // ISO-8601 has a year 0 and QDate has none.
    const int year = parts->year.toInt();
    const int hour = parts->hour.toInt();
    const int minute = parts->minute.toInt();
    const int second = parts->second.toInt();
    const QDate date(year > 0 ? year : year - 1, parts->month.toInt(), parts->day.toInt());
    const microseconds timeOfDay =
        hours(hour) + minutes(minute) + seconds(second) + fractionOfSecond(parts->fraction);
    if (!date.isValid() || std::abs(year) > furthestYear + 1 || minute > 59 || second > 60 ||
        (hour > 23 && timeOfDay != 24h)) {
        return std::nullopt;
    }
    const microseconds wallTime = days(epochDate().daysTo(date)) + timeOfDay;
    if (parts->zone.isEmpty()) {
        return ParsedTime{.wallTime = wallTime, .offset = std::nullopt};
    }
    const minutes offset = hours(parts->zoneHour.toInt()) + minutes(parts->zoneMinute.toInt());
    return ParsedTime{.wallTime = wallTime,
                      .offset = parts->zone.startsWith(u'-') ? -offset : offset};
}

constexpr bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int daysInMonth(int year, int month) {
    constexpr int usual[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : usual[month - 1];
}

/// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, as `QDate` counts them.
constexpr qint64 daysSinceEpoch(int year, int month, int day) {
    const int shifted = month <= 2 ? year - 1 : year;
    const int era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const int yearOfEra = shifted - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 daysBeforeEpoch = 719'468;
    return era * qint64{146'097} + dayOfEra - daysBeforeEpoch;
}

static_assert(daysSinceEpoch(1970, 1, 1) == 0 && daysSinceEpoch(2000, 3, 1) == 11'017);

constexpr microseconds earliestInstant = days(daysSinceEpoch(-furthestYear, 1, 1));
constexpr microseconds latestInstant = days(daysSinceEpoch(furthestYear + 1, 1, 1)) - 1us;

/// The time at `instant`, unless it lies outside the span that every time is read from.
std::optional<Timestamp> timeWithinSpan(microseconds instant, Timestamp::Zone zone) {
    if (instant < earliestInstant || instant > latestInstant) {
        return std::nullopt;
    }
    return Timestamp::fromMicroseconds(instant.count(), zone);
}

std::optional<Timestamp> utcTime(const ParsedTime& time) {
    return timeWithinSpan(time.wallTime - *time.offset, Timestamp::Zone::utc);
}

/// The UTC form that records are written in, "2025-03-01T08:15:00.000Z" with a fraction of any
/// length or none, read as `parseIso` reads it. Nothing for any other text, valid or not.
std::optional<Timestamp> tryParseUtcForm(std::string_view text) {
    constexpr std::string_view shape = "0000-00-00T00:00:00";
    if (text.size() <= shape.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] == '0' ? c < '0' || c > '9' : c != shape[i]) {
            return std::nullopt;
        }
    }
    const auto number = [text](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::size_t at = shape.size();
    int fraction = 0;
    if (text[at] == '.') {
        const std::size_t first = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (at - first < 6) {
                fraction = fraction * 10 + (text[at] - '0');
            }
            ++at;
        }
        if (at == first) {
            return std::nullopt;
        }
        for (std::size_t digits = at - first; digits < 6; ++digits) {
            fraction *= 10;
        }
    }
    if (at + 1 != text.size() || (text[at] != 'Z' && text[at] != 'z')) {
        return std::nullopt;
    }
    const microseconds instant = days(daysSinceEpoch(year, month, day)) + hours(hour) +
                                 minutes(minute) + seconds(second) + microseconds(fraction);
    return Timestamp::fromMicroseconds(instant.count());
}

} // namespace

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime) {
    return fromMilliseconds(dateTime.toMSecsSinceEpoch(),
                            dateTime.timeSpec() == Qt::LocalTime ? Zone::local : Zone::utc);
}

std::optional<Timestamp> Timestamp::tryParse(const QString& text) {
    const auto time = parseIso(text);
    if (!time) {
        return std::nullopt;
    }
    if (time->offset) {
        return utcTime(*time);
    }
    return timeWithinSpan(time->wallTime - localOffsetAt(time->wallTime), Zone::local);
}

std::optional<Timestamp> Timestamp::tryParseUtf8(std::string_view text) {
    if (const auto time = tryParseUtcForm(text)) {
        return time;
    }
    // Qt would drop a leading byte order mark, which keeps any text from being a time.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    return tryParse(QString::fromUtf8(QByteArrayView(text)));
}

QString Timestamp::toIso8601() const {
    const qint64 sinceEpoch = millisecondsSinceEpoch();
    const std::optional<seconds> offset =
        isUtc() ? std::make_optional(0s)
                : localOffsetOfInstant(floor<seconds>(milliseconds(sinceEpoch)).count());
    // The wall time, read in UTC once the offset is added.
    const QDateTime dateTime =
        offset ? QDateTime::fromMSecsSinceEpoch(
                     sinceEpoch + duration_cast<milliseconds>(*offset).count(), Qt::UTC)
               : toDateTime();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int year = date.year() > 0 ? date.year() : date.year() + 1;

    QString text = QString::asprintf(year >= 0 && year <= 9999 ? "%04d" : "%+07d", year);
    text += QString::asprintf("-%02d-%02dT%02d:%02d:%02d.%03d", date.month(), date.day(),
                              time.hour(), time.minute(), time.second(), time.msec());
    if (const qint64 rest = _microseconds - sinceEpoch * 1000; rest != 0) {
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

std::optional<Timestamp> TimestampReader::tryParse(const QString& text) {
    const auto time = parseIso(text);
    if (!time) {
        return std::nullopt;
    }
    if (time->offset) {
        return utcTime(*time);
    }
    const qint64 second = floor<seconds>(time->wallTime).count();
    auto known = _localOffsets.find(second);
    if (known == _localOffsets.end()) {
        known = _localOffsets.emplace(second, localOffsetAt(time->wallTime).count()).first;
    }
    return timeWithinSpan(time->wallTime - seconds(known->second), Timestamp::Zone::local);
}

} // namespace orvel
