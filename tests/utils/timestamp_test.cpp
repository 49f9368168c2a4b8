/*
 * Checks how ISO 8601 texts become Timestamps and are written again, in UTC and in local time.
 * Three ways of reading, Timestamp::tryParse, tryParseUtf8 and a reused TimestampReader, are held
 * against each other, so a change to one has to keep the others in step. Tests that depend on the
 * local zone set it for a scope with test::ScopedTimeZone, and they have to do so before a local
 * time is read or converted.
 */
#include "support/time_zone.h"
#include "utils/literals.h"
#include "utils/timestamp.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Reads a text and writes it again, with "none" for one that is refused. Comparing texts rather
// than times also shows whether the result is in UTC, with its "Z", or local, without one.
QString rewritten(const QString& text) {
    const auto time = Timestamp::tryParse(text);
    return time ? time->toIso8601() : u"none"_s;
}

TEST(Timestamp, ReadsIso8601AndWritesItsExtendedForm) {
    // Offsets are taken off to reach UTC: 01:15 at +05:30 is 19:45 of the day before, and 08:15 at
    // -01 is 09:15. A fraction is cut after six digits, not rounded, so .1234567 gives .123456. It
    // is written with three digits where these suffice and otherwise with six. The hour 24 is
    // midnight of the next day. A year of more than four digits needs its sign.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-01T08:15:00Z", "2025-03-01T08:15:00.000Z"},
        {"2025-03-01T08:15:00.1234567Z", "2025-03-01T08:15:00.123456Z"},
        {"2025-03-01 01:15:00,5+05:30", "2025-02-28T19:45:00.500Z"},
        {"20250301T0815-01", "2025-03-01T09:15:00.000Z"},
        {"2025-03-01", "2025-03-01T00:00:00.000"},
        {"2024-12-31T24:00Z", "2025-01-01T00:00:00.000Z"},
        {"1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z"},
        {"0000-01-01T00:00Z", "0000-01-01T00:00:00.000Z"},
        {"+012000-01-01T00:00Z", "+012000-01-01T00:00:00.000Z"},
        // Where the year ends in the basic form follows from the length of the whole.
        {"202503-01", "2025-03-01T00:00:00.000"},
        {"+0120000101T0000Z", "+012000-01-01T00:00:00.000Z"},
        {"20250301T081500.5 Z", "2025-03-01T08:15:00.500Z"},
        {"2025-03-01T08:15:00 +0530", "2025-03-01T02:45:00.000Z"},
        {"2025-03-01T0815:00Z", "2025-03-01T08:15:00.000Z"},
        {"2025-03-01T08:", "none"},
        {"2025-03-01 Z", "none"},
        {"2025-03-01T08:15:00.Z", "none"},
        {"2025-03-01T08+05:3", "none"},
        {"999999-01-01", "none"},
        {"2025-02-30", "none"},
        {"2025-03-01T25:00", "none"},
        {"2025-03-01T08:15:00Z\n", "none"},
        {"", "none"},
    };
    // One reader serves the whole table, so a refused text must leave nothing behind that alters
    // how a later one is read.
    TimestampReader reader;
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(rewritten(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
        EXPECT_EQ(reader.tryParse(QString::fromLatin1(text)),
                  Timestamp::tryParse(QString::fromLatin1(text)))
            << text;
        EXPECT_EQ(Timestamp::tryParseUtf8(text), Timestamp::tryParse(QString::fromLatin1(text)))
            << text;
    }
}

// Stored records are read from their UTF-8 text, which takes a shorter way for the form that they
// are written in; nothing may read differently for that.
TEST(Timestamp, ReadsUtf8TextAsItsConversionReads) {
    // No results are written down here, as tryParse on the converted text sets them, be it a time
    // or a refusal. The rows sit at the edges of the calendar and the clock: 2000 and 1600 are
    // leap years but 2100 is not, and there are seconds 60 and 61, month 0 and the hour 24 with a
    // second beyond it.
    const char* const cases[] = {
        "2024-02-29T23:59:59.999Z",
        "2023-02-29T00:00:00.000Z",
        "2000-02-29T12:00:00Z",
        "2100-02-29T12:00:00Z",
        "1600-02-29T12:00:00Z",
        "2025-04-31T00:00:00Z",
        "2025-12-31T23:59:60.5Z",
        "2025-12-31T23:59:61Z",
        "2025-12-31T23:60:00Z",
        "2025-13-01T00:00:00Z",
        "2025-00-10T00:00:00Z",
        "2025-01-00T00:00:00Z",
        "2025-01-01T24:00:00Z",
        "2025-01-01T24:00:01Z",
        "0001-01-01T00:00:00.000001Z",
        "0000-06-15T00:00:00Z",
        "9999-12-31T23:59:59.9999999999Z",
        "2025-03-01T08:15:00.1z",
        "2025-03-01T08:15:00,5Z",
        "2025-03-01T08:15:00.Z",
        "2025-03-01T08:15:00.000",
        "2025-03-01T08:15:00.000+00:00",
        "2025-03-01T08:15:00.000ZZ",
        "2025-03-01T08:15:00.000Z ",
        "2025-03-01 08:15:00.000Z",
        "\xEF\xBB\xBF"
        "2025-03-01T08:15:00.000Z",
        "2025-03-01T08:15:00\xEF\xBB\xBF"
        "Z",
        "\xD9\xA2"
        "025-03-01T08:15:00Z",
    };
    for (const char* text : cases) {
        const std::string_view utf8 = text;
        // The conversion from UTF-8 drops a byte order mark at the very start. The blank put in
        // front keeps it, and is itself taken off again afterwards, so both sides read the same
        // characters.
        EXPECT_EQ(Timestamp::tryParseUtf8(utf8),
                  Timestamp::tryParse(QString::fromStdString(' ' + std::string(text)).sliced(1)))
            << text;
    }
    // Every third day of four centuries, each at another time.
    for (Timestamp day = Timestamp::tryParse(u"1850-01-01T00:00:00Z"_s).value();
         day.toIso8601() < u"2250"_s;
         day = Timestamp::fromMicroseconds(day.microsecondsSinceEpoch() + 3 * 86'400'000'000 +
                                           1'000'001)) {
        // A step is three days and 1.000001 seconds, so the time of day and the microseconds move
        // along with the date. The loop can compare its end as text because years of four digits
        // sort that way. ASSERT stops at the first mismatch instead of reporting thousands.
        const QString text = day.toIso8601();
        ASSERT_EQ(Timestamp::tryParseUtf8(text.toStdString()), day) << text.toStdString();
    }
}

TEST(Timestamp, ReadsLocalTimesAroundAClockChange) {
    // The zone is one hour ahead of UTC, two in summer. Summer time runs from the last Sunday of
    // March at 2:00 to the last Sunday of October at 3:00, which in 2025 are 30 March and 26
    // October.
    const test::ScopedTimeZone centralEurope("CET-1CEST,M3.5.0,M10.5.0/3");

    // On 30 March the clock skips from 2:00 to 3:00. The missing 02:30 is read with the winter
    // offset as 01:30Z, the same time as 03:30. On 26 October 02:30 comes twice, and the first
    // one, still in summer time, is meant: 00:30Z.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-01-15T12:00", "2025-01-15T11:00Z"},
        {"2025-03-30T01:30", "2025-03-30T00:30Z"},
        {"2025-03-30T02:30", "2025-03-30T01:30Z"},
        {"2025-03-30T03:30", "2025-03-30T01:30Z"},
        {"2025-03-30T03:30:00.75", "2025-03-30T01:30:00.75Z"},
        {"2025-10-26T02:30", "2025-10-26T00:30Z"},
        {"2025-10-26T02:30:00.25", "2025-10-26T00:30:00.25Z"},
        {"2025-10-26T03:30", "2025-10-26T02:30Z"},
        {"2025-10-26T03:30:59.999999", "2025-10-26T02:30:59.999999Z"},
        {"1969-12-31T23:59:59.5", "1969-12-31T22:59:59.5Z"},
    };
    // One reader for all, as for a file: what it remembers of one second must not leak into
    // another, nor the fraction of one text into the next.
    TimestampReader reader;
    for (const auto& [localText, utcText] : cases) {
        const Timestamp local = Timestamp::tryParse(QString::fromLatin1(localText)).value();
        const Timestamp utc = Timestamp::tryParse(QString::fromLatin1(utcText)).value();
        EXPECT_EQ(local.toUtc(), utc) << localText;
        // A local and a UTC Timestamp of the same moment are not equal, yet neither is less than
        // the other. Order looks at the moment alone, so equality can't be replaced by two
        // comparisons with "<".
        EXPECT_NE(local, utc);
        EXPECT_FALSE(local < utc || utc < local);
        EXPECT_EQ(reader.tryParse(QString::fromLatin1(localText)), local) << localText;
    }
    EXPECT_EQ(Timestamp().toLocal().toIso8601(), u"1970-01-01T01:00:00.000"_s);
}

TEST(Timestamp, WritesLocalTimesAroundAClockChangeAndInAZoneChangedMeanwhile) {
    // 02:30 on 26 October is written for both 00:30Z and 01:30Z. The second would read back as the
    // first, so these rows hold in one direction only.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-30T00:30Z", "2025-03-30T01:30:00.000"},
        {"2025-03-30T01:30Z", "2025-03-30T03:30:00.000"},
        {"2025-10-26T00:30Z", "2025-10-26T02:30:00.000"},
        {"2025-10-26T01:30:00.25Z", "2025-10-26T02:30:00.250"},
        {"1969-12-31T22:59:59.5Z", "1969-12-31T23:59:59.500"},
    };
    {
        const test::ScopedTimeZone centralEurope("CET-1CEST,M3.5.0,M10.5.0/3");
        for (const auto& [utcText, localText] : cases) {
            const Timestamp utc = Timestamp::tryParse(QString::fromLatin1(utcText)).value();
            EXPECT_EQ(utc.toLocal().toIso8601(), QString::fromLatin1(localText)) << utcText;
        }
    }
    // In this notation a minus lies east of Greenwich, so the clock is 5:45 ahead. The block above
    // has ended the first zone's scope, and an offset kept from it would show 01:00 here.
    const test::ScopedTimeZone nepal("<+0545>-5:45");
    EXPECT_EQ(Timestamp().toLocal().toIso8601(), u"1970-01-01T05:45:00.000"_s);
}

// A local clock shows the first and last hours of the span of times in the year beyond it, and
// what it shows there must read as the time it is; a time beyond the span must not read at all.
TEST(Timestamp, EveryTimeReadIsWrittenSoThatItReadsAgain) {
    // In the first zone the last minute of the year 99999 shows as 05:44 on 1 January 100000. In
    // the second the first moment of -99999 shows as 19:00 on the last day of the year before.
    const std::pair<const char*, const char*> zones[] = {{"<+0545>-5:45", "+099999-12-31T23:59Z"},
                                                         {"<-05>5", "-099999-01-01T00:00Z"}};
    for (const auto& [zone, edge] : zones) {
        const test::ScopedTimeZone scope(zone);
        const Timestamp time = Timestamp::tryParse(QString::fromLatin1(edge)).value();
        for (const Timestamp written : {time, time.toLocal()}) {
            EXPECT_EQ(Timestamp::tryParse(written.toIso8601()), written) << written;
        }
    }
    const test::ScopedTimeZone west("<-05>5");
    // The moment decides, not the year as written. 23:00 at five hours west is 04:00Z of the year
    // 100000, given by its offset or by the local zone, and midnight at +01:00 is 23:00 of the
    // year before the span.
    for (const char* beyond : {"+099999-12-31T23:00-05:00", "+099999-12-31T23:00",
                               "-099999-01-01T00:00+01:00", "+100000-01-01T00:00Z"}) {
        EXPECT_EQ(Timestamp::tryParse(QString::fromLatin1(beyond)), std::nullopt) << beyond;
        EXPECT_EQ(TimestampReader().tryParse(QString::fromLatin1(beyond)), std::nullopt) << beyond;
    }
}

} // namespace
} // namespace orvel
