/*
 * Covers the marks that tie key terms to a take: reading them from JSON, bringing a set of
 * annotations into one normal form, and merging a local set with an incoming one. A set holds
 * terms without a position beside marks with one, and the merge weighs edit counts and time stamps
 * around it.
 */
#include "models/key_terms/take_term_mark.h"
#include "utils/json_codec.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QString a = u"a"_s;
const QString b = u"b"_s;
const QString c = u"c"_s;
const QString label = u"label"_s;

// A bad label costs the label alone, while a bad id or position costs the whole mark. So 2.9 is
// cut to 2 and the label 4 is dropped, but -1, "3" and 1e300 skip their marks. The space in " a"
// is kept.
TEST(TakeTermMark, SkipsWhatItCannotRead) {
    const Json json = parseJson(QByteArrayView(
        R"([{"termId":" a","positionMs":2.9,"sourceLabel":4},{"termId":"a","positionMs":-1},7,)"
        R"({"termId":"a","positionMs":"3"},{"termId":"","positionMs":1},)"
        R"({"termId":"a","positionMs":1e300},{"termId":"b","positionMs":0,"sourceLabel":"s"}])"));
    EXPECT_EQ(
        toJsonBytes(encodeJson(parseTakeTermMarks(json))),
        R"([{"termId":" a","positionMs":2},{"termId":"b","positionMs":0,"sourceLabel":"s"}])");
}

TEST(TermAnnotations, HaveOneNormalForm) {
    // A repeated term becomes one with the first label found, and marks are ordered by position,
    // then by id. The mark {c, 1} goes because c is already listed without a position.
    const TermAnnotations given{{{c}, {c, label}, {c, a}},
                                {{b, 800}, {b, 300}, {a, 300}, {a, 300, label}, {c, 1}}};
    const TermAnnotations normal{{{c, label}}, {{a, 300}, {b, 300}, {b, 800}}};
    EXPECT_EQ(normalizeTermAnnotations(given), normal);
    // Structure leaves out labels and order, but a shift of one millisecond counts.
    EXPECT_TRUE(termAnnotationStructureEqual(normal, {{{c}}, {{b, 800}, {a, 300, a}, {b, 300}}}));
    EXPECT_FALSE(termAnnotationStructureEqual(normal, {{{c}}, {{b, 801}, {a, 300}, {b, 300}}}));
}

TEST(TermAnnotations, MergeByCountThenByStampAndUniteWithoutEither) {
    const auto early = Timestamp::fromMilliseconds(1000);
    const auto late = Timestamp::fromMilliseconds(2000);
    const TermAnnotations ours{{{c}}, {{a, 1}}};
    const TermAnnotations theirs{{}, {{b, 2}}};
    const StampedTermAnnotations local{ours, early, 2};
    const struct {
        bool incomingWins;
        StampedTermAnnotations incoming, merged;
    } cases[] = {
        {false, {theirs, {}, 3}, {theirs, early, 3}},
        {false, {theirs, late, 1}, local},
        {false, {theirs, late, 1'000'001}, local},
        {false, {theirs, early, 2}, local},
        {false, {theirs, late, absentEditCount}, {theirs, late, 2}},
        {true, {theirs, {}, absentEditCount}, {theirs, early, 2}},
        {false,
         {{{{a}}, {{b, 2}, {c, 3}}}, {}, absentEditCount},
         {{{{c}}, {{a, 1}, {b, 2}}}, early, 2}},
        {false, {{{}, {{a, 1, label}}}, {}, 2}, {{{{c}}, {{a, 1, label}}}, early, 2}},
    };
    for (const auto& [incomingWins, incoming, merged] : cases) {
        EXPECT_EQ(mergeTermAnnotations(incomingWins, local, incoming), merged);
    }
}

} // namespace
} // namespace orvel
