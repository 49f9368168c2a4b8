/*
 * Checks two ways of ordering language codes and the choice between initialising and refreshing
 * the shared content language. orderContentLanguages starts from a set, which has no order, so it
 * sorts what it does not put first; orderContentLanguageCodes starts from a list and keeps the
 * order of what it does not move.
 */
#include "models/content/content_languages.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

QStringList codes(const char* spaced) {
    // Skipping empty parts makes "" an empty list; otherwise it would hold one empty code.
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

QSet<QString> codeSet(const char* spaced) {
    const QStringList list = codes(spaced);
    return {list.begin(), list.end()};
}

TEST(ContentLanguages, OrderPutsTheRequestedThenEnglishThenTheRestSorted) {
    // A requested language that is not installed is not added: asking for "por" leaves English
    // first and the rest sorted.
    const struct {
        const char* installed;
        const char* requested;
        const char* expected;
    } cases[] = {
        {"spa fra eng hin", "hin", "hin eng fra spa"},
        {"spa fra eng hin", "eng", "eng fra hin spa"},
        {"spa fra hin", "hin", "hin fra spa"},
        {"spa fra eng", "por", "eng fra spa"},
        {"spa fra", "por", "fra spa"},
        {"zhs eng ind", "", "eng ind zhs"},
        {"", "eng", ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(orderContentLanguages(codeSet(each.installed), QString::fromUtf8(each.requested)),
                  codes(each.expected))
            << each.installed << " / " << each.requested;
    }
}

TEST(ContentLanguages, CodeOrderPutsAvailableRecentOnesFirstAndKeepsTheRestInPlace) {
    // A recent code that is not available is ignored, and a repeated one counts once: "por fra por
    // fra" merely moves "fra" to the front.
    const struct {
        const char* available;
        const char* recent;
        const char* expected;
    } cases[] = {
        {"spa eng fra hin", "hin fra", "hin fra spa eng"},
        {"spa eng fra", "por fra por fra", "fra spa eng"},
        {"spa eng fra", "", "spa eng fra"},
        {"zhs ind", "eng", "zhs ind"},
        {"", "eng", ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(orderContentLanguageCodes(codes(each.available), codes(each.recent)),
                  codes(each.expected))
            << each.available << " / " << each.recent;
    }
}

TEST(ContentLanguages, SyncInitialisesAFinishedReaderAndRefreshesAnUnfinishedOne) {
    for (const bool finished : {true, false}) {
        QStringList calls;
        const QString given = syncSharedContentLanguage(
            finished,
            [&] {
                calls.append(u"initialize"_s);
                return u"initialized"_s;
            },
            [&] {
                calls.append(u"refresh"_s);
                return u"refreshed"_s;
            });
        // The list would show a second call as well, so this proves that exactly one callback
        // runs; its result is handed back unchanged.
        EXPECT_EQ(calls, QStringList{finished ? u"initialize"_s : u"refresh"_s});
        EXPECT_EQ(given, finished ? u"initialized"_s : u"refreshed"_s);
    }
}

} // namespace
} // namespace orvel
