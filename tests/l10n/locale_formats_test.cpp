#include "l10n/locale_formats.h"

#include "l10n/app_localizations.h"
#include "support/printers.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(LocaleFormats, FollowTheLanguageAndKeepLatinDigits) {
    const QDate date(2025, 3, 7);
    const struct {
        QString tag, numeric, compact, abbreviated, time, number;
    } cases[] = {
        {"en", "3/7/2025", "3/7/2025", "Mar 7, 2025", "2:05 PM", "1,234,567"},
        {"ha", "7/3/2025", "3/7/2025", "Mar 7, 2025", "2:05 PM", "1,234,567"},
        {"fr", "07/03/2025", "07/03/2025", "7 mars 2025", "14:05", "1\u202F234\u202F567"},
        {"pt", "07/03/2025", "07/03/2025", "7 de mar. de 2025", "14:05", "1.234.567"},
        {"ar", "7\u200F/3\u200F/2025", "7\u200F/3\u200F/2025", "7 مارس 2025", "2:05 م",
         "1,234,567"},
        {"zh_Hant", "2025/3/7", "2025/3/7", "2025年3月7日", "下午2:05", "1,234,567"},
    };
    for (const auto& expected : cases) {
        const AppLocalizations l10n = l10nForUiLanguage(expected.tag);
        EXPECT_EQ(formatLocaleDate(date, l10n), expected.numeric);
        EXPECT_EQ(formatCompactDate(date, l10n), expected.compact);
        EXPECT_EQ(formatShortDate(date, l10n), expected.abbreviated);
        EXPECT_EQ(formatTimeOfDay(QTime(14, 5), l10n), expected.time);
        EXPECT_EQ(formatDecimal(1234567, l10n), expected.number);
    }
}

TEST(Timestamp, ShowsOnlyWhatDiffersFromToday) {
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
        {"zh_Hant", QDateTime(QDate(2025, 3, 7), QTime(9, 5)),
         "9:05 " + l10nForUiLanguage("zh_Hant").timestampAm()},
        {"fr", QDateTime(QDate(2025, 3, 7), QTime(0, 5)), "00:05"},
        {"en", QDateTime(), ""},
    };
    for (const auto& [tag, moment, text] : cases) {
        EXPECT_EQ(formatTimestamp(moment, now, l10nForUiLanguage(tag)), text);
    }
}

} // namespace
} // namespace orvel
