/*
 * Checks index references, the eight-digit start-end ranges joined by semicolons that name a
 * passage. Parsing turns them into numbers of the form book, chapter, verse, and the other
 * functions ask which books and chapters they touch, format them for reading or for file names, or
 * count their verses. How bad parts are treated differs: the queries about books, chapters and
 * overlap pass over them, while formatting a list gives nothing if one part is unreadable.
 */
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "scripture/verse_set.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(IndexRange, RunsForwardInsideOneBook) {
    // Parsing is lenient about a missing leading zero and outer spaces, unlike
    // bookNumberFromIndexReference, which refuses the same unpadded form.
    EXPECT_EQ(parseIndexRange(u" 1001001 - 01002003 "), (IndexRange{1'001'001, 1'002'003}));
    // Refused are a missing end, an end before the start, a range into another book, a number too
    // large and a list of two ranges.
    for (const QStringView text :
         {u"", u"01001001", u"01001005-01001001", u"01050001-02001001", u"1-2-3", u"a-b",
          u"01001001-99999999999", u"01001001-01001002;01001004-01001005"}) {
        EXPECT_EQ(parseIndexRange(text), std::nullopt) << text.toString().toStdString();
    }
}

TEST(IndexReference, NamesABookOnlyForOnePaddedRange) {
    EXPECT_EQ(bookNumberFromIndexReference(u"43003016-43003018"), 43);
    for (const QStringView text :
         {u"1001001-1001002", u"43003016-4300", u"67001001-67001002", u"+4300301-43003018",
          u"4300301x-43003018", u"43003016-43003018;43004001-43004002"}) {
        EXPECT_EQ(bookNumberFromIndexReference(text), std::nullopt);
    }
    // Books come in order of first appearance and once each, so John stays ahead of Genesis
    // although its second range comes last.
    EXPECT_EQ(booksInIndexReference(u"43001001-43001002; x;01001001-01001002;43002001-43002001"_s),
              (QList{43, 1}));
}

TEST(IndexReference, OverlapsAndTouchesChaptersAcrossItsRanges) {
    EXPECT_TRUE(indexRangesOverlap(u"01001001-01001002;43003016-43003018", u"43003018-43004001"));
    // Verse 19 begins just after the range ends, and the backward range 43003020-43003001 must not
    // be read as reaching back over verses 16 to 18.
    EXPECT_FALSE(indexRangesOverlap(u"43003016-43003018", u"43003019-43003020;43003020-43003001"));
    EXPECT_EQ(chaptersTouchedByIndexReference(u"43003016-43004002;bad;01001001-01001999"),
              (std::set<BookChapter>{{1, 1}, {43, 3}, {43, 4}}));
    EXPECT_EQ(chaptersTouchedByIndexReference(u"43005001-43006002;43003016-43004002;02001001-"
                                              u"02002001;43004001-43005003;01050001-01050002"),
              (std::set<BookChapter>{{1, 50}, {2, 1}, {2, 2}, {43, 3}, {43, 4}, {43, 5}, {43, 6}}));
    EXPECT_FALSE(referenceSpansMultipleChapters(u"43003001-43003002;43003016-43003018"));
    // Both ranges lie in a chapter 3, but of Luke and of John, so the book counts when chapters
    // are compared.
    EXPECT_TRUE(referenceSpansMultipleChapters(u"42003001-42003002;43003016-43003018"));
}

TEST(ReferenceFormat, SaysNoMoreThanNeeded) {
    // Verse 999 stands for the end of a chapter, so 43003001-43003999 reads as the bare chapter
    // "John 3". An unset text means that the range cannot be said.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"43003001-43003999"_s, u"John 3"_s},
        {u"43003001-43004999"_s, u"John 3–4"_s},
        {u"43003016-43003016"_s, u"John 3:16"_s},
        {u"43003016-43003018"_s, u"John 3:16–18"_s},
        {u"43003016-43004002"_s, u"John 3:16–4:2"_s},
        {u"43003016-43003018;43004001-43004002"_s, {}},
        {u"00001001-00001002"_s, {}},
        // A range into the next book names it.
        {u"01050026-02001001"_s, u"Genesis 50:26–Exodus 1:1"_s},
        {u"01001001-02001999"_s, u"Genesis 1–Exodus 1"_s},
        {u"01050026-70001001"_s, {}},
        // A chapter's heading opens it, and names no verse to end on; chapter 0 is in no book.
        {u"01001000-01001005"_s, u"Genesis 1:1–5"_s},
        {u"01001000-01001999"_s, u"Genesis 1"_s},
        {u"01001001-01002000"_s, {}},
        {u"01000001-01000005"_s, {}},
        {u"01000000-01999999"_s, {}},
        // An end before the start, as another install may send it, is no range to read out.
        {u"43003016-43003001"_s, {}},
        {u"43004001-43003016"_s, {}},
        {u"02001001-01050026"_s, {}},
    };
    for (const auto& [range, text] : cases) {
        EXPECT_EQ(formatIndexReference(range), text);
    }
    const auto list = u"09001001-09001999; 43003016-43003018"_s;
    EXPECT_EQ(formatIndexReferences(list, u"fr"), u"1 Samuel 1; Jean 3:16–18"_s);
    EXPECT_EQ(formatIndexReferences(list + u";x"_s), std::nullopt);
    EXPECT_EQ(usfmPassageReferenceForFilename(list), u"1SA 1; JHN 3:16–18"_s);
    EXPECT_EQ(referenceOnlyFromIndexReference(u"09001001-09001003"), u"1:1–3"_s);
    // The opening book is left out, but a different closing book is still named, or 1:1 would seem
    // to lie in Genesis.
    EXPECT_EQ(referenceOnlyFromIndexReference(u"01050026-02001001", u"fr"), u"50:26–Exode 1:1"_s);
    EXPECT_EQ(usfmPassageReferenceForFilename(u"01050026-02001001"_s), u"GEN 50:26–EXO 1:1"_s);
    EXPECT_EQ(referenceOnlyFromIndexReference(u"09001003-09001001"), std::nullopt);
}

TEST(VerseSet, CountsRealVersesOnce) {
    // Counting follows the real verses of the canon. Genesis 1 has 31, so 1:1 to 2:3 gives 31 + 3
    // = 34; heading verse 0, overlaps and places that do not exist add nothing.
    const std::pair<QString, int> cases[] = {
        {u"01001001-01002003"_s, 34},
        {u"01001000-01001999"_s, 31},
        {u"01001001-01001010;01001005-01001012;01001012-01001012"_s, 12},
        {u"01000000-01999999"_s, 1533},
        {u"01001032-01001999;01051001-01051005;70001001-70001005"_s, 0},
    };
    for (const auto& [reference, size] : cases) {
        EXPECT_EQ(VerseSet(parseIndexRanges(reference)).size(), size) << reference.toStdString();
    }
    // The set holds 1:30 to 2:3 and the range ends at 2:1, which leaves 1:30, 1:31 and 2:1.
    EXPECT_EQ(VerseSet({{1'001'030, 1'002'003}}).countIn(IndexRange{1'001'001, 1'002'001}), 3);
}

} // namespace
} // namespace orvel
