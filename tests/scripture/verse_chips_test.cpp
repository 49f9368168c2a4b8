/*
 * Checks the row of verse chips for a passage and the way back from a chosen chip to an index
 * reference. A chip's value is as short as the passage allows: the verse alone within one chapter,
 * chapter and verse within one book, and the full number across books. Labels are made from these
 * values, and a marker's missing chapter or book is filled in from the passage.
 */
#include "scripture/verse_chip_layout.h"
#include "scripture/verse_numbering.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(VerseLabel, ShowsOnlyWhatTellsVersesApart) {
    // The size of the value decides the label: 16 is a verse, 3016 adds chapter 3 and 43003016
    // adds book 43. A number outside the canon shows a question mark for its book.
    const std::pair<int, QString> cases[] = {{16, u"16"_s},
                                             {3016, u"3:16"_s},
                                             {43003016, u"J3:16"_s},
                                             {9001002, u"1S1:2"_s},
                                             {70001001, u"?1:1"_s}};
    for (const auto& [value, label] : cases) {
        EXPECT_EQ(formatVerseLabel(value), label) << value;
    }
    EXPECT_EQ(formatVerseLabel(43003016, [](int) { return u"Jn"_s; }), u"Jn3:16"_s);
}

TEST(VerseChipLayout, NumbersChipsByTheSpanOfThePassage) {
    // A layout holds the chip values, the indexes where a later range begins, and the index and
    // number of each later book. In the third case the ranges share verse 2, so only verse 3 is
    // new and starts at index 2; the last range adds nothing and gets no start.
    const std::pair<QString, VerseChipLayout> cases[] = {
        {u"43003034-43003999"_s, {{34, 35, 36}, {}, {}}},
        {u"43003036-43004002"_s, {{3036, 4001, 4002}, {}, {}}},
        {u"43003001-43003002;43003002-43003003;43003001-43003001"_s, {{1, 2, 3}, {2}, {}}},
        // A range over those before it gives only the verses between and around them.
        {u"43003002-43003003;43003005-43003006;43003001-43003007"_s,
         {{2, 3, 5, 6, 1, 4, 7}, {2, 4}, {}}},
        {u"43003005-43003006;43003001-43003003;43003002-43003007;43003004-43003004"_s,
         {{5, 6, 1, 2, 3, 4, 7}, {2, 5}, {}}},
        {u"40001001-40001001;40002001-40002001;41001001-41001001"_s,
         {{40001001, 40002001, 41001001}, {1, 2}, {{2, 41}}}},
        {u"43003018-43003016"_s, {}},
    };
    for (const auto& [reference, layout] : cases) {
        EXPECT_EQ(VerseChipLayout::forPassage(reference, 5), layout) << reference.toStdString();
    }
}

TEST(VerseChipLayout, StaysBoundedWhateverItIsGiven) {
    // The count serves when there is no passage, and is held between 0 and 999. The backward range
    // above gives no chips although a count of 5 came with it.
    EXPECT_EQ(VerseChipLayout::forPassage({}, 3).verses, (QList{1, 2, 3}));
    EXPECT_TRUE(VerseChipLayout::forPassage({}, -1).verses.isEmpty());
    EXPECT_EQ(VerseChipLayout::forPassage({}, 2'000'000'000).verses.size(), 999);
    EXPECT_EQ(VerseChipLayout::forPassage(u"01000000-01999999;"_s.repeated(20)).verses.size(),
              1533);
}

TEST(VerseChipLayout, AbbreviatesBooksJustEnough) {
    const auto gospels = u"40001001-40001002;41001001-41001002;62001001-62001002"_s;
    // Matthew and Mark share two letters and so need three, while "1J" already differs from both.
    EXPECT_EQ(VerseChipLayout::bookAbbreviations(gospels, u"en"),
              (BookAbbreviations{{40, u"Mat"_s}, {41, u"Mar"_s}, {62, u"1J"_s}}));
    EXPECT_EQ(VerseChipLayout::bookAbbreviations(gospels, u"hi").value(62), u"1यू"_s);
    EXPECT_TRUE(VerseChipLayout::bookAbbreviations(u"40001001-40002002"_s, u"en").isEmpty());
}

TEST(VerseMarkerReference, TakesWhatIsMissingFromTheRangeThatHoldsTheVerse) {
    const auto passage = u"42001001-42001004;43003035-43004006";
    EXPECT_EQ(indexReferenceForVerseMarker(passage, 2, 3), u"42001002-42001003"_s);
    // Luke's range ends at verse 4, so 5 is found in the next one, as John 4:5.
    EXPECT_EQ(indexReferenceForVerseMarker(passage, 5), u"43004005-43004005"_s);
    EXPECT_EQ(indexReferenceForVerseMarker(passage, 3036, 4002), u"43003036-43004002"_s);
    // An end past the range is drawn back to its last verse, 4:6.
    EXPECT_EQ(indexReferenceForVerseMarker(passage, 43004005, 43004020), u"43004005-43004006"_s);
    EXPECT_EQ(indexReferenceForVerseMarker(passage, 20), std::nullopt);
    EXPECT_EQ(indexReferenceForVerseMarker(u"", 1), std::nullopt);
}

} // namespace
} // namespace orvel
