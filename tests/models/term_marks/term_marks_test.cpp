/*
 * Checks which key terms belong to a passage, what their chips show, and how term marks are
 * placed, stepped through and carried along when audio is inserted or cut. The marks come from
 * marksAt, which gives them all the same term, so the editing tests compare nothing but positions.
 * The edit functions return new values rather than changing their arguments, so one list of marks
 * serves several cases.
 */
#include "models/term_marks/passage_key_terms.h"
#include "models/term_marks/term_mark_edits.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

using Positions = QList<qint64>;

const QString john3 = u"43003016-43003018"_s;

QList<TakeTermMark> marksAt(const Positions& positions) {
    QList<TakeTermMark> marks;
    for (const qint64 position : positions) {
        marks.append({u"grace"_s, position});
    }
    return marks;
}

TEST(PassageKeyTerms, AreTheLiveTermsThatTouchThePassage) {
    // References are book, chapter and verse packed into one number, and both ends of a range
    // count: 16 closes the first term's range and opens the passage, so one shared verse is
    // enough. Ranges added by hand weigh the same as the others, and a deleted term stays out even
    // when it matches.
    const QList<ProjectKeyTerm> terms = {
        {.id = u"ends"_s, .passageRefs = {{43003001, 43003016}}},
        {.id = u"starts"_s, .handPassageRefs = {{43003018, 43003020}}},
        {.id = u"apart"_s, .passageRefs = {{43003019, 43003020}}},
        {.id = u"gone"_s,
         .passageRefs = {{43003016, 43003016}},
         .deletedAt = Timestamp::tryParse(u"2025-01-01T00:00:00Z"_s)},
    };
    EXPECT_EQ(projectKeyTermsForPassage(terms, john3), terms.first(2));
    // A reference that runs from one book into another matches no terms.
    EXPECT_TRUE(projectKeyTermsForPassage(terms, u"42001001-43003018"_s).isEmpty());
    EXPECT_EQ(passageInViewForTerms(u' ' + john3, false), john3);
    EXPECT_EQ(passageInViewForTerms(john3, true), std::nullopt);

    const QList<TermPassageRange> once = handPassagesAttaching({}, john3);
    EXPECT_EQ(handPassagesAttaching(once, john3), once);
    // Detaching removes the whole wider range 1 to 20 instead of leaving the parts on either side
    // of the passage.
    EXPECT_TRUE(handPassagesDetaching({{43003001, 43003020}}, john3).isEmpty());
}

TEST(PassageKeyTerms, OptionsShowTheRenderingOrElseTheSourceWord) {
    using enum TermCatalogSubtitle;
    // The rendering wins once trimmed; a blank one gives way to the source word, which is then
    // flagged as such. The source word becomes the subtitle only when the chip shows the rendering
    // and there is a label to show.
    const std::tuple<QString, TermNote, QString, bool, TermCatalogSubtitle> cases[] = {
        {u" grace "_s, {u" neema "_s}, u"neema"_s, false, sourceWord},
        {u"grace"_s, {u"  "_s, u"a.m4a"_s}, u"grace"_s, true, none},
        {{}, {u"neema"_s}, u"neema"_s, false, none},
        {{}, {}, {}, false, notYetTranslated},
    };
    for (const auto& [label, rendering, chipText, showsSourceWord, subtitle] : cases) {
        const auto option = passageTermOptionFor({.term = {label}, .translation = rendering}, {});
        EXPECT_EQ(std::tie(option.chipText, option.showsSourceWord, option.subtitle),
                  std::tie(chipText, showsSourceWord, subtitle));
    }
}

TEST(TermMarkEdits, MarksFollowTheAudio) {
    EXPECT_EQ(adjustTermMarksAfterInsert(marksAt({2999, 3000}), {3000, 2000}),
              marksAt({2999, 5000}));
    // The third field decides a mark exactly at the insert point: with false it stays at 3000
    // while 3001 moves on by 2000.
    EXPECT_EQ(adjustTermMarksAfterInsert(marksAt({3000, 3001}), {3000, 2000, false}),
              marksAt({3000, 5001}));
    constexpr qint64 farthest = std::numeric_limits<qint64>::max();
    // The shift stops at the largest value, since adding 2000 here would overflow.
    EXPECT_EQ(adjustTermMarksAfterInsert(marksAt({farthest - 1000}), {0, 2000}),
              marksAt({farthest}));

    const auto marks = marksAt({1995, 2000, 2500, 4000, 6000, 9000});
    // The first pair of numbers decides which marks go, and the second how far later ones move.
    // With 1990 to 4010 taken out, 6000 becomes 3980, while 1995 survives and is pulled to 1990.
    // The last field set to true drops one of the two marks on the edges. 9000 would land past the
    // new length of 4000 and is dropped, yet a cut that takes out nothing leaves even that mark
    // alone.
    const std::pair<TimelineCut, Positions> cuts[] = {
        {{2000, 4000, 2000, 4000, false}, {1995, 2000, 2000, 4000}},
        {{2000, 4000, 2000, 4000, true}, {1995, 2000, 4000}},
        {{2000, 4000, 1990, 4010, true}, {1990, 1990, 3980}},
        {{2000, 4000, 2000, 2000, true}, {1995, 2000, 2500, 4000, 6000, 9000}},
    };
    for (const auto& [cut, positions] : cuts) {
        EXPECT_EQ(adjustTermMarksAfterCut(marks, cut, 4000), marksAt(positions));
    }
}

TEST(TermMarkEdits, ATapMarksUnlessTheTermIsMarkedCloseBy) {
    // A mark 400 ms away still counts as close, so the tap gives no result; at 401 ms it adds a
    // mark in time order and clears the term's denial.
    EXPECT_FALSE(applyTermChipTap({.marks = marksAt({1000})}, {u"grace"_s, 1400}));
    EXPECT_EQ(
        applyTermChipTap({.denials = {{u"grace"_s}}, .marks = marksAt({1000})}, {u"grace"_s, 599}),
        TermAnnotations{.marks = marksAt({599, 1000})});
}

TEST(TermMarkEdits, TapsStepThroughTheMarksOfATerm) {
    const auto marks = marksAt({9000, 4000, 1000, 4000});
    // Steps follow time order, not list order, and the doubled 4000 counts once, or the step from
    // 4000 would never leave it. After the last mark, or from a position that is not a mark, it
    // starts over at the first.
    const std::pair<std::optional<qint64>, qint64> cases[] = {
        {std::nullopt, 1000}, {1000, 4000}, {4000, 9000}, {9000, 1000}, {77, 1000}};
    for (const auto& [current, target] : cases) {
        EXPECT_EQ(termChipSeekTarget(marks, 2500, current, u"grace"_s)->positionMs, target);
    }
    EXPECT_FALSE(termChipSeekTarget(marks, 0, {}, u"other"_s));
}

// A peer's word of megabytes would be measured whole on every flag and chip that shows it.
TEST(TermMarkEdits, AFlagShowsTheStartOfAHugeWordWithoutItsOverrides) {
    const QString huge = u"Neno "_s.repeated(200'000);
    const PassageTermOption option{.termId = u"t"_s, .chipText = huge, .showsSourceWord = true};
    // An empty second value stands for a word that must come out shortened, and is checked by its
    // length, start and end instead.
    const std::pair<TermFlagPaint, QString> cases[] = {
        {termFlagPaint(nullptr, u" \u202Eevil "_s), u"evil"_s},
        {termFlagPaint(nullptr, huge), {}},
        {termFlagPaint(&option, {}), {}},
    };
    for (const auto& [paint, whole] : cases) {
        if (!whole.isEmpty()) {
            EXPECT_EQ(paint.text, whole);
            continue;
        }
        // The one extra character is the ellipsis.
        EXPECT_LE(paint.text.size(), longestShownTermWord + 1);
        EXPECT_TRUE(paint.text.startsWith(u"Neno Neno"_s));
        EXPECT_TRUE(paint.text.endsWith(u'…'));
    }
    EXPECT_TRUE(termFlagPaint(&option, {}).isSourceWord);
}

} // namespace
} // namespace orvel
