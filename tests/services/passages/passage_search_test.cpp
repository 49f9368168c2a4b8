/*
 * Checks that typed text finds passages and recent takes, either as a reference or as plain text.
 * A query naming a book and chapter is compared with the verses a passage covers; other queries
 * are looked up in its words, with digits of several scripts treated alike. Each case runs a query
 * on a prepared list and compares the ids found, in order.
 */
#include "services/passages/passage_search.h"

#include "services/passages/division_passages.h"
#include "services/passages/recent_rows.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

QStringList idsOf(const QList<Pericope>& passages) {
    QStringList ids;
    std::ranges::transform(passages, std::back_inserter(ids), &Pericope::id);
    return ids;
}

TEST(PassageSearch, FindsAChapterByItsBookAndChapterOrAVerseInIt) {
    const QList<Pericope> english = buildChapterPericopes(u"en"_s);
    const QList<Pericope> arabic = buildChapterPericopes(u"ar"_s);
    const QList<Pericope> sections = {
        {.id = u"bsb-42002001-42002007"_s, .book = u"Luke"_s, .title = u"The birth of Jesus"_s},
        {.id = u"bsb-42002008-42002020"_s, .book = u"Luke"_s, .title = u"The shepherds"_s},
        {.id = u"bsb-42002021-42002040"_s, .book = u"Luke"_s, .title = u"In the temple"_s},
        {.id = u"fia-3"_s,
         .book = u"Luke"_s,
         .title = u"Simeon"_s,
         .indexReference = u"42002025-42002035"_s},
        // An own passage of two ranges, with no reference text of its own.
        {.id = u"custom-1735689600000"_s,
         .title = u"Two visits"_s,
         .indexReference = u"42001005-42001010;42003001-42003006"_s},
    };
    // Found by the text of its reference, which holds ASCII digits in every language.
    const QList<Pericope> referenced = {
        {.id = u"fia-9"_s,
         .book = u"Luke"_s,
         .reference = u"Luke 2:8–20"_s,
         .title = u"Psalm 23"_s},
    };
    // Luke 2 finds only chapter 2, although Luke 20 to 24 begin with the same text, and among
    // sections only the one holding the chapter's first verse. Luke 2:30 lies in both 21–40 and
    // 25–35, so two ids are expected. Luke 1:20 falls between the two ranges of the custom
    // passage, which must not count as one long span. The bsb sections have no indexReference, so
    // their verses have to come from their ids.
    const struct {
        // Refers to the lists above without copying them, so they must outlive the cases.
        const QList<Pericope>& list;
        QString query;
        QStringList ids;
    } cases[] = {
        {english, u"Luke 2"_s, {u"chapter-42002"_s}},
        {english, u" luke  2:14 "_s, {u"chapter-42002"_s}},
        {english, u"Luke 2.52"_s, {u"chapter-42002"_s}},
        {english, u"Gen 1"_s, {u"chapter-01001"_s}},
        {english, u"Rev 22:21"_s, {u"chapter-66022"_s}},
        // No such verse: the reference holds no chapter, and the text is in none.
        {english, u"Luke 2:53"_s, {}},
        {arabic, u"لوقا 2"_s, {u"chapter-42002"_s}},
        {arabic, u"لوقا 2:14"_s, {u"chapter-42002"_s}},
        {arabic, u"لوقا ٢:١٤"_s, {u"chapter-42002"_s}},
        {arabic, u"Luke 3"_s, {u"chapter-42003"_s}},
        {sections, u"Luke 2"_s, {u"bsb-42002001-42002007"_s}},
        {sections, u"Luke 2:14"_s, {u"bsb-42002008-42002020"_s}},
        {sections, u"Luke 2:30"_s, {u"bsb-42002021-42002040"_s, u"fia-3"_s}},
        {sections, u"Luke 2:45"_s, {}},
        {sections, u"Luke 1:7"_s, {u"custom-1735689600000"_s}},
        {sections, u"Luke 3:2"_s, {u"custom-1735689600000"_s}},
        {sections, u"Luke 1:20"_s, {}},
        {sections, u"shepherd"_s, {u"bsb-42002008-42002020"_s}},
        {referenced, u"2:8"_s, {u"fia-9"_s}},
        {referenced, u"٢:٨"_s, {u"fia-9"_s}},
        {referenced, u"۲:۸"_s, {u"fia-9"_s}},
        {referenced, u"२:८"_s, {u"fia-9"_s}},
        {referenced, u"psalm ２３"_s, {u"fia-9"_s}},
        {referenced, u"٢:٩"_s, {}},
    };
    for (const auto& [list, query, ids] : cases) {
        EXPECT_EQ(idsOf(searchPassages(list, query)), ids) << query.toStdString();
    }
}

TEST(PassageSearch, ABookAloneStillFindsEachOfItsChaptersByName) {
    // Luke has 24 chapters, and without a chapter number the query must not narrow to one of them.
    EXPECT_EQ(searchPassages(buildChapterPericopes(u"en"_s), u"luke"_s).size(), 24);
    EXPECT_EQ(searchPassages(buildChapterPericopes(u"ar"_s), u"لوقا"_s).size(), 24);
}

// The Recent list is searched as the passages are: a chapter and verse in the digits of the user's
// script find the takes of that reference.
TEST(RecentRowsSearch, FindsAReferenceTypedInAnyScriptsDigits) {
    const auto row = [](const QString& reference) {
        return RecentRecording{.pericope = {.book = u"Luke"_s, .reference = reference}};
    };
    const RecentRows rows({row(u"Luke 2:8–20"_s), row(u"Luke 3:1–6"_s)});
    for (const QString& query : {u"2:8"_s, u"٢:٨"_s, u"२:८"_s, u"LUKE ٢"_s}) {
        const RecentRows found = rows.matching(query);
        // Stops the test on a wrong count, since at(0) must not be called on an empty result.
        ASSERT_EQ(found.size(), 1) << query.toStdString();
        EXPECT_EQ(found.at(0).pericope.reference, u"Luke 2:8–20"_s);
    }
    // Verse 9 lies within 2:8–20, but without a book the query is matched as text, and 2:9 is not
    // written there.
    EXPECT_TRUE(rows.matching(u"٢:٩"_s).isEmpty());
}

} // namespace
} // namespace orvel
