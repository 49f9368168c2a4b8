/*
 * Pins how dates, counts and times are written for an interface language. Both time formatters
 * take the current moment as an argument, so the tests fix it at 18:00 on 7 March 2025 and don't
 * depend on the clock. They treat another day differently: formatTimestamp() writes the month in
 * words and leaves out the current year, while formatBackupTime() gives the full numeric date. A
 * missing moment gives an empty text in both.
 */
#include "l10n/locale_formats.h"

#include "l10n/app_localizations.h"
#include "support/printers.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Day and month are single digits so that padding shows: French writes 07/03, Hausa 7/3. The
// Arabic text carries an invisible U+200F after the day and after the month, which a comparison by
// eye would miss.
TEST(LocaleFormats, WriteTheNumericDateOfTheLanguageWithLatinDigits) {
    const QDate date(2025, 3, 7);
    const std::pair<QString, QString> cases[] = {
        {"en", "3/7/2025"},      {"ha", "7/3/2025"},   {"bi", "7/3/2025"},
        {"fr", "07/03/2025"},    {"pt", "07/03/2025"}, {"ar", "7\u200F/3\u200F/2025"},
        {"zh_Hant", "2025/3/7"},
    };
    for (const auto& [tag, text] : cases) {
        EXPECT_EQ(formatLocaleDate(date, l10nForUiLanguage(tag)), text) << tag;
    }
}

// French groups with U+202F, a narrow no-break space, so an ordinary space in the expected text
// would fail.
TEST(LocaleFormats, GroupACountAsTheLanguageDoesWithLatinDigits) {
    const std::pair<QString, QString> cases[] = {
        {"en", "5,004"}, {"ar", "5,004"}, {"fr", "5\u202F004"}, {"id", "5.004"},
        {"pt", "5.004"}, {"zh", "5,004"}, {"ha", "5,004"},
    };
    for (const auto& [tag, text] : cases) {
        EXPECT_EQ(formatGroupedCount(5004, l10nForUiLanguage(tag)), text) << tag;
    }
    // The minus sign comes first with no direction mark before it, even in Arabic.
    EXPECT_EQ(formatGroupedCount(-1'234'567, l10nForUiLanguage(u"ar"_s)), u"-1,234,567"_s);
    // Six digits fill both groups exactly, which must not leave a separator in front.
    EXPECT_EQ(formatGroupedCount(123'456, l10nForUiLanguage(u"en"_s)), u"123,456"_s);
    EXPECT_EQ(formatGroupedCount(42, l10nForUiLanguage(u"ar"_s)), u"42"_s);
}

TEST(Timestamp, ShowsOnlyWhatDiffersFromToday) {
    // This is local time. The first row passes its moment in UTC, where 00:05 may fall on the day
    // before: two hours east of Greenwich it is 22:05 on 6 March. The moment has to be turned to
    // local time before the days are compared.
    const QDateTime now(QDate(2025, 3, 7), QTime(18, 0));
    const struct {
        QString tag;
        QDateTime moment;
        QString text;
    } cases[] = {
        {"en", QDateTime(QDate(2025, 3, 7), QTime(0, 5)).toUTC(), "12:05 AM"},
        {"en", QDateTime(QDate(2025, 1, 2), QTime(12, 0)), "Jan 2, 12:00 PM"},
        {"en", QDateTime(QDate(2024, 12, 31), QTime(23, 59)), "Dec 31, 2024, 11:59 PM"},
        {"zh", QDateTime(QDate(2025, 3, 7), QTime(9, 5)), "09:05"},
        // Each language names the half of the day in its own words, after the time.
        {"zh_Hant", QDateTime(QDate(2025, 3, 7), QTime(9, 5)), "9:05 上午"},
        {"zh_Hant", QDateTime(QDate(2025, 1, 2), QTime(12, 0)), "1月2日, 12:00 下午"},
        {"ha", QDateTime(QDate(2025, 3, 7), QTime(9, 5)), "9:05 Safiya"},
        {"ha", QDateTime(QDate(2025, 1, 2), QTime(15, 30)), "Janairu 2, 3:30 Yamma"},
        {"ar", QDateTime(QDate(2025, 3, 7), QTime(21, 5)), "9:05 م"},
        {"fr", QDateTime(QDate(2025, 3, 7), QTime(0, 5)), "00:05"},
        {"en", QDateTime(), ""},
    };
    for (const auto& [tag, moment, text] : cases) {
        EXPECT_EQ(formatTimestamp(moment, now, l10nForUiLanguage(tag)), text);
    }
}

// The calendar day decides, not the hours passed: 23:59 on 6 March is only 18 hours and 1 minute
// before now, yet it gets its date.
TEST(BackupTime, GivesTheDateOnlyForAnotherDay) {
    const QDateTime now(QDate(2025, 3, 7), QTime(18, 0));
    const struct {
        QString tag;
        QDateTime moment;
        QString text;
    } cases[] = {
        {"en", QDateTime(QDate(2025, 3, 7), QTime(9, 30)).toUTC(), "9:30 AM"},
        {"en", QDateTime(QDate(2025, 3, 6), QTime(23, 59)), "3/6/2025 11:59 PM"},
        {"fr", QDateTime(QDate(2024, 12, 31), QTime(8, 0)), "31/12/2024 08:00"},
        {"en", QDateTime(), ""},
    };
    for (const auto& [tag, moment, text] : cases) {
        EXPECT_EQ(formatBackupTime(moment, now, l10nForUiLanguage(tag)), text) << tag;
    }
}

} // namespace
} // namespace orvel
