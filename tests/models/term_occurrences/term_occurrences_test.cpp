/*
 * Checks how the marks of one term across many takes become playback spans and rows of text, and
 * how scripture references are outlined by book. The take helper builds a stored take whose hour
 * sets its age, on which the numbering depends. linesOf then runs the takes, with an optional live
 * one, through termSheetOccurrenceRows and flattens the rows to strings, so one comparison covers
 * order, wording and numbering.
 */
#include "models/term_occurrences/occurrence_outline.h"
#include "models/term_occurrences/term_occurrence_labels.h"
#include "models/term_occurrences/term_occurrence_rows.h"
#include "scripture/book_names.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

const QString grace = u"grace"_s;

TermMarkTakeView take(const QString& id, int hour, const QList<qint64>& marks,
                      const QString& reference = u"43003016-43003018"_s) {
    TermMarkTakeView view{.id = id,
                          .filePath = id + u".m4a"_s,
                          .durationMs = 60'000,
                          .indexReference = reference,
                          .createdAt = test::recordTime() + std::chrono::hours(hour)};
    for (const qint64 position : marks) {
        view.termMarks.append({grace, position});
    }
    return view;
}

QStringList linesOf(const QList<TermMarkTakeView>& takes, std::optional<LiveTake> live = {}) {
    const TermOccurrenceQuery query{grace, std::move(live), u"en"_s,
                                    [](qint64 number) { return u"#%1"_s.arg(number); }};
    QStringList lines;
    for (const TermOccurrenceRow& row : termSheetOccurrenceRows(takes, query)) {
        // A row without a seek target comes from the live take; the prefix makes that visible in
        // the compared text.
        lines.append(row.seek() ? row.line : u"live "_s + row.line);
    }
    return lines;
}

TEST(TermMarkWindow, ReachesBothWaysWithinTheTake) {
    constexpr qint64 farthest = std::numeric_limits<qint64>::max();
    // A window reaches 1500 ms to both sides and is clipped to the take, and a take shorter than
    // 3000 plays whole: 2900 in 2999 gives 0 to 2999. A duration of 0 means unknown and clips
    // nothing at the end. A mark past the end gives an empty window, 7500 to 7500, rather than one
    // that ends before it starts, and the largest position must not overflow.
    const std::tuple<qint64, qint64, TermMarkWindow> cases[] = {
        {2000, 500, {0, 2000}},
        {2999, 2900, {0, 2999}},
        {3000, 500, {0, 2000}},
        {0, 4000, {2500, 5500}},
        {4800, 4000, {2500, 4800}},
        {4800, 9000, {7500, 7500}},
        {0, farthest, {farthest - 1500, farthest}}};
    for (const auto& [duration, position, window] : cases) {
        EXPECT_EQ(termMarkWindow(duration, position), window) << duration << ' ' << position;
    }
}

TEST(TermMarkPlaybackPlan, JoinsTouchingWindowsAndStepsThroughTheRest) {
    auto denied = take(u"denied"_s, 0, {1000});
    denied.termDenials = {{grace}};
    auto source = take(u"source"_s, 0, {1000});
    source.isSource = true;
    // The older take a comes first although it is listed last. Its windows 0 to 2500 and 2500 to
    // 5500 touch and merge, while the one for 7001 starts at 5501, a millisecond later, and stays
    // apart. The third span is b's 500 to 3500. The mark at 60'001 lies past the 60'000 duration,
    // and denied and source takes add nothing.
    const auto spans = termMarkPlaybackSpans(termMarkSeekList(
        {take(u"b"_s, 2, {2000, 60'001}), denied, source, take(u"a"_s, 1, {7001, 1000, 4000})},
        grace));

    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[0].endMs, 5500);
    EXPECT_TRUE(spans[0].covers(u"a"_s, 4000));
    using enum TermPlaybackStep;
    EXPECT_EQ(termPlaybackAtPosition(0, 5499, spans).step, stay);
    // A span's end is exclusive: 5499 still plays, 5500 already jumps to the next span in the same
    // take.
    EXPECT_EQ(termPlaybackAtPosition(0, 5500, spans), (TermPlaybackDecision{seekInPlace, 1, 5501}));
    EXPECT_EQ(termPlaybackAtPosition(1, 8501, spans), (TermPlaybackDecision{playNext, 2, 0}));
    EXPECT_EQ(termPlaybackAtPosition(2, 3500, spans).step, stop);
    // An index that points to no span stops playback instead of reading outside the list.
    EXPECT_EQ(termPlaybackAtPosition(-1, 0, spans).step, stop);
}

TEST(TermOccurrenceRows, NameTheVerseAndTheTake) {
    auto marked = take(u"marked"_s, 3, {3000, 500, 2500});
    // A mark takes the verse of the last point at or before it, whatever order the points are in:
    // 2500 falls to 16 and 3000 to 17. The mark at 500 precedes them all and gets the whole
    // passage.
    marked.versePoints = {{3000, 17}, {1000, 16}};
    auto named = take(u"named"_s, 4, {75'500});
    // With the helper's 60'000 the mark at 75'500 would lie past the end.
    named.durationMs = 0;
    named.label = u" Ruth's "_s;
    auto echo = take(u"echo"_s, 5, {0});
    // This label only spells out the passage again, so the row shows a number in its place.
    echo.label = u"jhn  3:16-18"_s;
    auto deleted = take(u"deleted"_s, 0, {0});
    deleted.isDeleted = true;
    // The Translate tab lists this one with the passage, so it counts in the numbering.
    const auto wider = take(u"wider"_s, 1, {}, u"43003016-43003018;43004001-43004002"_s);
    const auto elsewhere = take(u"elsewhere"_s, 1, {}, u"43003016-43003017"_s);

    // Numbers count takes of the same passage by age, skipping the deleted one: wider is 1, marked
    // 2, named 3 though its label hides it, and echo 4. The take without a reference is the newest
    // of the six undeleted takes, hence 6, and its row comes first with no passage.
    EXPECT_EQ(linesOf({echo, named, marked, deleted, wider, elsewhere, take(u"x"_s, 9, {0}, {})}),
              (QStringList{u"#6 · 0:00"_s, u"John 3:16–18 · #2 · 0:00"_s,
                           u"John 3:16 · #2 · 0:02"_s, u"John 3:17 · #2 · 0:03"_s,
                           u"John 3:16–18 · Ruth's · 1:15"_s, u"John 3:16–18 · #4 · 0:00"_s}));
}

TEST(TermOccurrenceRows, ATakeNamedAfterItsPassageIsNumberedInARightToLeftLanguageToo) {
    const QString name = localizedBookName(43, u"ar") + u" 3:16–18"_s;
    EXPECT_TRUE(termTakeNameRepeatsPassage(name, u"43003016-43003018"_s, u"ar"_s));
    EXPECT_FALSE(termTakeNameRepeatsPassage(name, u"43003016-43003017"_s, u"ar"_s));
}

TEST(TermOccurrenceRows, ATakesNameTurnsNothingBesideItAround) {
    // Names from another install that override the direction and never end it.
    auto overriding = take(u"overriding"_s, 1, {15'500});
    overriding.label = u"Ruth's\u202E"_s;
    auto onlyMarks = take(u"marks"_s, 2, {0});
    // Nothing visible remains of this label, so the take is numbered as if it had none.
    onlyMarks.label = u"\u202B\u2066"_s;

    EXPECT_EQ(linesOf({overriding, onlyMarks}),
              (QStringList{u"John 3:16–18 · Ruth's · 0:15"_s, u"John 3:16–18 · #2 · 0:00"_s}));
}

TEST(TermOccurrenceRows, TheRecordersMarksReplaceThoseOfItsStoredCopy) {
    const QList takes{take(u"a"_s, 1, {1000}), take(u"b"_s, 2, {2000})};
    // 9000 lies past the live duration of 8000 and the mark of another term does not count, which
    // leaves 5000. The row keeps the number and place of the stored copy, although the live take's
    // own time is later than b's.
    LiveTake live{.session = {.termMarks = {{grace, 9000}, {u"other"_s, 0}, {grace, 5000}},
                              .durationMs = 8000},
                  .id = u"a"_s,
                  .createdAt = test::recordTime() + std::chrono::hours(3),
                  .indexReference = takes[0].indexReference};
    EXPECT_EQ(linesOf(takes, live),
              (QStringList{u"live John 3:16–18 · #1 · 0:05"_s, u"John 3:16–18 · #2 · 0:02"_s}));

    live.id.clear();
    // Without an id of its own, the live take replaces the stored take it has changed.
    live.session.changedRecordingIds = {u"b"_s};
    EXPECT_EQ(linesOf(takes, live),
              (QStringList{u"John 3:16–18 · #1 · 0:01"_s, u"live John 3:16–18 · #2 · 0:05"_s}));
}

TEST(OccurrenceOutline, PreviewsEightReferencesWithoutAnEmptyBook) {
    QStringList references{u"43001001-43001001"_s, u"nonsense"_s};
    for (int verse = 8; verse >= 1; --verse) {
        // Both %1 are filled by the single arg call. The verses are added in descending order to
        // show that the outline sorts them.
        references.append(u"0100100%1-0100100%1"_s.arg(verse));
    }
    const auto outline = occurrenceOutline(references);
    // Two book headings and nine references; the unreadable one is dropped.
    ASSERT_EQ(outline.size(), 11);
    EXPECT_EQ(outline[1].reference, u"01001001-01001001"_s);
    EXPECT_EQ(outline[9], OccurrenceOutlineItem{43});
    // The first heading and its eight verses fill the preview, so the second book's heading, with
    // nothing left to show under it, is left out.
    EXPECT_EQ(occurrencePreview(outline), outline.first(9));
}

} // namespace
} // namespace orvel
