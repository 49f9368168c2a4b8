#include "services/passages/passage_search.h"

#include "services/passages/division_passages.h"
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
    const struct {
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
    };
    for (const auto& [list, query, ids] : cases) {
        EXPECT_EQ(idsOf(searchPassages(list, query)), ids) << query.toStdString();
    }
}

TEST(PassageSearch, ABookAloneStillFindsEachOfItsChaptersByName) {
    EXPECT_EQ(searchPassages(buildChapterPericopes(u"en"_s), u"luke"_s).size(), 24);
    EXPECT_EQ(searchPassages(buildChapterPericopes(u"ar"_s), u"لوقا"_s).size(), 24);
}

} // namespace
} // namespace orvel
