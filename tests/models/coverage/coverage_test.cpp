/*
 * Checks how recordings are measured against the verses of the Bible: how much of a passage they
 * cover, how far its workflow has come, how one book is measured again after a change, which stage
 * chips apply, and which local take answers a reference. References are ranges of eight-digit
 * verses, two digits for the book and three each for chapter and verse, with ";" between ranges.
 * The tests build takes from such references and compare whole results, mostly through tables.
 */
#include "models/coverage/coverage_books.h"
#include "models/coverage/local_reference.h"
#include "models/coverage/stage_axis.h"
#include "models/coverage/workflow_placement.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using enum RecordingStatus;
using Placement = PassageWorkflowPlacement;

// The reference doubles as the id, so a result can be checked by the id of its take. Two takes of
// the same verses therefore share an id unless the test changes one.
TranslationRecording takeOf(const QString& reference, RecordingStatus status = draft,
                            const QString& projectId = {}, std::optional<int> stage = {}) {
    return {.id = reference,
            .projectId = projectId,
            .indexReference = reference,
            .status = status,
            .stage = stage};
}

// A ProjectStageList made without this helper stands for a project that has no stages.
ProjectStageList numbered(int count) {
    return {.mode = StageListMode::numbered, .count = count};
}

TEST(PassageCoverage, CountsRealVersesOfTakesThatCount) {
    // Three takes of all Genesis are each ruled out by one trait: deleted, a source recording, or
    // not counted. If one slipped through, chapter 3 below would no longer be uncovered.
    QList<TranslationRecording> takes(3, takeOf(u"01001001-01050999"_s));
    takes[0].deletedAt = Timestamp();
    takes[1].purpose = RecordingPurpose::source;
    takes[2].countsTowardProgress = false;
    takes << takeOf(u"01001001-01001031; 01002002-01002002"_s, affirmed)
          << takeOf(u"01001020-01002001"_s, refined);

    // An end of 999 means the real end of the chapter, so Genesis 1 counts 31 verses. From 1:30 to
    // 2:2 there are four, all covered. In the third case only Genesis 2:2 of four verses is
    // covered. A range that runs backwards gives an empty result.
    const std::pair<QStringView, PassageCoverage> cases[] = {
        {u"01001001-01001999", {CoverageState::done, 31, 31, {refined, affirmed}}},
        {u"01001030-01002002", {CoverageState::done, 4, 4, {refined, affirmed}}},
        {u"01002002-01002003;02001001-02001002", {CoverageState::partial, 1, 4, {affirmed}}},
        {u"01003001-01003999", {CoverageState::none, 0, 24, {}}},
        {u"01001005-01001001", {}},
    };
    for (const auto& [reference, coverage] : cases) {
        EXPECT_EQ(passageCoverageFromRanges(reference, scopedRanges(takes)), coverage)
            << reference.toString().toStdString();
    }
    // All of chapter 1 is affirmed, yet the refined take of verses 20 to 31 sets the lowest
    // status.
    EXPECT_EQ(cases[0].second.lowestStatus(), refined);
}

TEST(WorkflowPlacement, IsTheFurthestStatusAtTheHighestStage) {
    const auto verses = u"43003016-43003018"_s;
    const auto staged = u"staged"_s;
    const auto place = [&](const QList<TranslationRecording>& takes) {
        return placePassageWorkflow(verses, takes, [&](const QString& id) {
            return id == staged ? numbered(3) : ProjectStageList();
        });
    };
    EXPECT_EQ(place({takeOf(u"43003019-43003020"_s)}), std::nullopt);
    // The stage 3 on the first take is ignored, because its project has no stages; only the status
    // counts.
    EXPECT_EQ(place({takeOf(verses, refined, {}, 3), takeOf(verses)}), (Placement{{}, refined}));
    // In a project with stages, a take that names none stands at stage 1. Even as a draft it
    // outranks an affirmed take without a stage.
    EXPECT_EQ(place({takeOf(verses, affirmed), takeOf(verses, draft, staged)}),
              (Placement{1, draft}));
    // The stage is compared before the status: affirmed at stage 1 loses to stage 2, where refined
    // then beats draft.
    EXPECT_EQ(place({takeOf(verses, affirmed, staged, 1), takeOf(verses, refined, staged, 2),
                     takeOf(verses, draft, staged, 2)}),
              (Placement{2, refined}));
}

TEST(WorkflowPlacement, SortsVersesAndPassagesIntoBuckets) {
    using enum CoverageState;
    // The verse counts are powers of two, so each sum shows which rows went into it.
    const QList<StageCoverageRow> rows = {{1, Placement{2, affirmed}, done},
                                          {2, Placement{2, draft}, done},
                                          {4, Placement{2, refined}, partial},
                                          {8, Placement{{}, refined}, done},
                                          {16, {}, done},
                                          {32, {}, partial}};
    // Stage 2 gets 1 + 2 = 3 finished verses, finished rows without a stage give 8 + 16 = 24, and
    // partial rows give 4 + 32 = 36 whatever their stage.
    EXPECT_EQ(slateVerseBuckets(rows), (SlateVerseBuckets{{{2, 3}}, 24, 36}));
    // Here the partial row of 4 stays with its own stage. In the next check the finished row of
    // 16, which has no placement, is counted in the same bucket as drafts.
    EXPECT_EQ(statusVerseBucketsForStage(rows, 2), (StatusVerseBuckets{1, 0, 2, 4}));
    EXPECT_EQ(statusVerseBucketsForStage(rows, {}), (StatusVerseBuckets{0, 8, 16, 32}));

    const auto grid = stageCountGrid({Placement{2, draft}, std::nullopt, Placement{2, draft}});
    EXPECT_EQ(grid.count(2, draft), 2);
    // A passage without a placement enters no cell of the grid, not even the draft one without a
    // stage.
    EXPECT_EQ(grid.count({}, draft), 0);
}

TEST(CoverageMeter, MeasuresAChangedBookAsIfAfresh) {
    const auto passage = [](const QString& book, const QString& reference) {
        return Pericope{.id = reference, .book = book, .indexReference = reference};
    };
    const QList<Pericope> passages = {passage(u"Genesis"_s, u"01001001-01001999"_s),
                                      passage(u"Genesis"_s, u"01002001-01002999"_s),
                                      passage(u"Exodus"_s, u"02001001-02001999"_s),
                                      passage(u"Leviticus"_s, u"03001001-03001999"_s)};
    const QList<TranslationRecording> before = {takeOf(u"01001001-01001999"_s),
                                                takeOf(u"01002001-01002010"_s, refined, u"p"_s, 2),
                                                takeOf(u"02001001-02001999"_s)};
    const QHash<QString, ProjectStageList> stages{{u"p"_s, numbered(3)}};

    struct Change {
        int book = 0;
        QList<TranslationRecording> after;
    };
    // The changes cover a new status, a longer take at a higher stage, a first take in an
    // untouched book, and the loss of a book's only take.
    const Change changes[] = {
        {1, {takeOf(u"01001001-01001999"_s, affirmed), before[1], before[2]}},
        {1, {before[0], takeOf(u"01002001-01002999"_s, draft, u"p"_s, 3), before[2]}},
        {3, before + QList{takeOf(u"03001001-03001005"_s)}},
        {2, {before[0], before[1]}},
    };
    for (const auto& [book, after] : changes) {
        CoverageMeter meter(before, stages);
        const QList<CoverageBook> measured = meter.books(passages, Placements::included);
        // The meter has already measured every book with the old takes. It is given the full new
        // list, not just the takes of the changed book.
        meter.remeasureBook(book, after);
        const QList<CoverageBook> expected =
            CoverageMeter(after, stages).books(passages, Placements::included);
        // Were both results equal, the next check would pass even if remeasuring did nothing.
        EXPECT_NE(measured, expected) << book;
        EXPECT_EQ(meter.books(passages, Placements::included), expected) << book;
    }
}

// The axis is as long as the longest list. A project without stages adds the chip for no stage,
// and any difference between projects leaves the axis without a shared list. The community list
// has six stages, so it outgrows the three numbered ones.
TEST(StageAxis, SharesAListOnlyWhenAllProjectsDo) {
    EXPECT_FALSE(coverageStageAxis({ProjectStageList()}).isOn());
    EXPECT_TRUE(coverageStageAxis({numbered(3), numbered(3)}).sameAs({3, false, numbered(3)}));
    EXPECT_TRUE(coverageStageAxis({numbered(3), {}}).sameAs({3, true, {}}));
    EXPECT_TRUE(coverageStageAxis({numbered(3), {.mode = StageListMode::community}})
                    .sameAs({6, false, {}}));
}

TEST(StageAxis, KeepsChosenChipsOnlyOnTheSameAxis) {
    const StageChipAxis axis{2, true, {}};
    // Stage 5 does not exist on an axis of two, so {2, 5} shrinks to {2}, and {5} has nothing left
    // and falls back to all chips. A choice made on an axis of three is dropped as well, but an
    // empty choice that includes no stage is kept.
    const std::tuple<StageChipMemory, std::set<int>, bool> cases[] = {
        {{}, {1, 2}, true},
        {{std::set{2, 5}, false, axis}, {2}, false},
        {{std::set<int>(), true, {}}, {}, true},
        {{std::set{5}, false, axis}, {1, 2}, true},
        {{std::set{2}, false, StageChipAxis{3, true, {}}}, {1, 2}, true},
    };
    for (const auto& [memory, stages, noStage] : cases) {
        const auto selection = resolveStageChipSelection(axis, memory);
        EXPECT_EQ(selection.stages, stages);
        EXPECT_EQ(selection.noStage, noStage);
        // A selection of both stages is not remembered as a choice.
        EXPECT_EQ(selection.memory.stages.has_value(), stages.size() < 2);
    }
}

TEST(LocalReference, PrefersTheSmallestTakeThatContainsTheVerses) {
    const LocalReferenceResolver resolver(
        [](const QString& reference) { return reference.startsWith(u"43"); },
        {takeOf(u"43003001-43003999"_s), takeOf(u"43003016-43003016"_s),
         takeOf(u"43003010-43003020"_s)});
    // Verse 16 alone is the smallest take but lacks verse 17, so the take of verses 10 to 20 wins
    // over the whole chapter.
    EXPECT_EQ(resolver.resolve(u"43003016-43003017"_s).recording->id, u"43003010-43003020"_s);
    // The passage runs on into chapter 4, and the chapter 3 take still answers, though it holds
    // only the first verse.
    EXPECT_EQ(resolver.resolve(u"43003036-43004001"_s).recording->id, u"43003001-43003999"_s);
    // With no fitting take the predicate decides: it accepts references that begin with 43 and
    // turns Genesis away.
    EXPECT_EQ(resolver.resolve(u"43004001-43004001"_s).kind, LocalReferenceKind::referenceEdition);
    EXPECT_EQ(resolver.resolve(u"01001001-01001001"_s).kind, LocalReferenceKind::none);
}

// Takes are looked up by the chapters that they touch, also a take that runs across chapters or
// names its book as a whole, and among equals the first one given wins.
TEST(LocalReference, FindsATakeWhereverItsVersesLie) {
    TranslationRecording again = takeOf(u"40001001-40001005"_s);
    // With the id from takeOf the two equal takes could not be told apart in the result.
    again.id = u"again"_s;
    const LocalReferenceResolver resolver(
        {}, {takeOf(u"43003030-43004005"_s), takeOf(u"19000000-19999999"_s),
             takeOf(u"01001001-01001005;02001001-02001005"_s), takeOf(u"02001003-02001007"_s),
             takeOf(u"40001001-40001005"_s), again});
    // Exodus 1:2 is found through the second range of its take. Exodus 1:6 to 1:7 lies past that
    // range and goes to the other take.
    const std::pair<QString, QString> cases[] = {
        {u"43004002-43004002"_s, u"43003030-43004005"_s},
        {u"43003036-43003036"_s, u"43003030-43004005"_s},
        {u"19150006-19150006"_s, u"19000000-19999999"_s},
        {u"02001002-02001002"_s, u"01001001-01001005;02001001-02001005"_s},
        {u"02001006-02001007"_s, u"02001003-02001007"_s},
        {u"40001002-40001002"_s, u"40001001-40001005"_s},
        {u"43005001-43005001"_s, QString()},
    };
    for (const auto& [reference, take] : cases) {
        const LocalReferenceHit hit = resolver.resolve(reference);
        EXPECT_EQ(hit.recording ? hit.recording->id : QString(), take) << reference.toStdString();
    }
}

TEST(LocalReference, ListsEachReadableAssociationOnceInOrder) {
    // Any type with these two members will do, since the function accepts one that is local to
    // this test.
    struct Association {
        QString startRef;
        QString endRef;
    };
    const QList<Association> associations = {
        {u"43003016"_s, u"43003018"_s},
        {u" 1001001 "_s, u"1001005"_s},
        {u"43003016"_s, u"43003018"_s},
        {u"43003018"_s, u"43003016"_s},
        {u"43003016"_s, u""_s},
        {u"abc"_s, u"43003016"_s},
        {u"40005003"_s, u"40005003"_s},
        // Numbers that are no verses: below zero, past eight digits, or of no book.
        {u"-41001001"_s, u"41001002"_s},
        {u"410010011"_s, u"410010012"_s},
        {u"00001001"_s, u"00001002"_s},
        {u"99001001"_s, u"99001002"_s},
        // Ends that leave the book: past its last chapter into another, or into none.
        {u"01050026"_s, u"02001001"_s},
        {u"66022021"_s, u"99999999"_s},
    };
    // Ends are trimmed and padded to eight digits, so " 1001001 " becomes 01001001. The result is
    // in the order of the Bible, not of the input, and pairs that run backwards or lack an end are
    // left out.
    EXPECT_EQ(
        indexRefsFromAssociations(associations),
        QStringList({u"01001001-01001005"_s, u"40005003-40005003"_s, u"43003016-43003018"_s}));
}

} // namespace
} // namespace orvel
