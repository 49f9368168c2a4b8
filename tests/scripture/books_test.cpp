/*
 * Checks the tables and lookups that turn books, chapters and verses into numbers and back. Counts
 * come from versification, while names and three-letter codes are matched to the book numbers 1 to
 * bookCount. Name lookups give an empty optional for text they cannot settle, and counts give 0
 * outside the canon. A name thus goes to a number first, and from there to the name in another
 * language.
 */
#include "scripture/book_codes.h"
#include "scripture/book_name_table.h"
#include "scripture/book_names.h"
#include "scripture/versification.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(Versification, HoldsTheWholeEnglishBible) {
    int chapters = 0;
    for (int book = 1; book <= bookCount; ++book) {
        chapters += staticChapterCount(book);
    }
    EXPECT_EQ(chapters, 1189);
    // The argument packs book, chapter and verse as book * 1'000'000 + chapter * 1'000 + verse, so
    // 66'022'021 is Revelation 22:21 and the count up to it covers the whole Bible.
    EXPECT_EQ(versesUpTo(66'022'021), 31102);
    EXPECT_EQ(staticVerseCount(1, 1), 31);
    EXPECT_EQ(staticVerseCount(19, 119), 176);
    EXPECT_EQ(staticVerseCount(66, 22), 21);
    for (const auto& [book, chapter] : {std::pair{0, 1}, {67, 1}, {1, 0}, {1, 51}}) {
        EXPECT_EQ(staticVerseCount(book, chapter), 0);
    }
}

TEST(BookCodes, ReadInAnyCase) {
    EXPECT_EQ(bookNumberFromUsfmCode(u" jhn "_s), 43);
    EXPECT_EQ(bookNumberFromUsfmCode(u"TOB"_s), std::nullopt);
    EXPECT_EQ(usfmBookCode(66), u"REV"_s);
    EXPECT_EQ(usfmBookCode(67), u"XXX"_s);
}

// Passages store the name of their book in the language in which they were made.
TEST(BookNames, EveryNameOfEveryLanguageLeadsBackToItsBook) {
    EXPECT_EQ(bookNameTable().size(), 12U);
    for (const auto& list : bookNameTable()) {
        for (int book = 1; book <= bookCount; ++book) {
            const auto name = localizedBookName(book, list.language);
            EXPECT_EQ(canonicalBookNumber(name), book) << name.toStdString();
        }
    }
}

TEST(BookNames, MatchAliasesAndUnambiguousBeginnings) {
    // A beginning counts when it settles on one book. "Jo" opens Joshua, Job, Joel, John and Jonah
    // and so gives none, while "Phil" gives 50 although Philemon begins with it too.
    const std::pair<QString, std::optional<int>> cases[] = {
        {u"  1   SAM "_s, 9}, {u"1Cor"_s, 46},   {u"Psalm"_s, 19}, {u"Song of Songs"_s, 22},
        {u"Kejad"_s, 1},      {u"Deuter"_s, 5},  {u"Phil"_s, 50},  {u"Phili"_s, 50},
        {u"Jo"_s, {}},        {u"Custom"_s, {}}, {u" "_s, {}},
    };
    for (const auto& [name, book] : cases) {
        EXPECT_EQ(canonicalBookNumber(name), book) << name.toStdString();
    }
    EXPECT_EQ(canonicalBookIndex(u"Genesis"_s), 0);
    // The index is zero-based, one less than the book number, and 999 stands for an unknown name.
    EXPECT_EQ(canonicalBookIndex(u"Custom"_s), 999);
}

TEST(BookNames, FallBackToEnglishOrStayAsGiven) {
    EXPECT_EQ(localizeBookName(u"Yohanes"_s, u"es"), u"Juan"_s);
    EXPECT_EQ(localizeBookName(u"Juan"_s, u"sw"), u"John"_s);
    EXPECT_EQ(localizeBookName(u" Stories "_s, u"es"), u" Stories "_s);
    EXPECT_EQ(localizedBookName(67), QString());
}

} // namespace
} // namespace orvel
