/*
 * Gives termMarksByVerse marks in shuffled order and expects one list per verse start, with a
 * term's marks gathered into one group.
 */
#include "models/term_marks/term_marks_by_verse.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(TermMarksByVerse, GroupsEachSectionsMarksInTheOrderTheyAreSpoken) {
    const TakeTermMark leadIn{u"t1"_s, 1000}, lastOfFirst{u"t1"_s, 9999}, onBorder{u"t2"_s, 10'000},
        between{u"t1"_s, 12'000}, again{u"t2"_s, 15'000}, pastEnd{u"t1"_s, 30'001};
    const QList<TakeTermMark> marks{again, pastEnd, between, lastOfFirst, onBorder, leadIn};

    // The mark at 10'000 belongs to the section that starts there, 1000 joins the first section
    // although that starts at 3000, and 30'001 lies past the 30'000 length and is dropped.
    const QList<QList<VerseTextTermChipGroup>> expected{
        {{u"t1"_s, {leadIn, lastOfFirst}}},
        {{u"t2"_s, {onBorder, again}}, {u"t1"_s, {between}}},
        {}};
    EXPECT_EQ(termMarksByVerse(30'000, {3000, 10'000, 20'000}, marks), expected);
    EXPECT_TRUE(termMarksByVerse(30'000, {}, marks).isEmpty());
}

} // namespace
} // namespace orvel
