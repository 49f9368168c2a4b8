/*
 * Checks the path from a chapter's lines to a selection over its words. The lines are split into
 * words with numbered ids, the words are handed to a controller, and ranges are then selected by
 * id and read back as ordered ends and joined text. One passage serves the numbering, range and
 * verse tests, so a change to its wording or line order shifts the expected ids, offsets and texts
 * in all three.
 */
#include "utils/literals.h"
#include "views/scripture_text/scripture_selection_controller.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace orvel {
namespace {

const ParagraphFormat prose = ParagraphFormat::fromJson(u"p");
const ParagraphFormat poetry = ParagraphFormat::fromJson(u"q1");
const ParagraphFormat heading = ParagraphFormat::fromJson(u"s1");

/// Revelation 22:20-21, in lines as a chapter gives them: a heading and a verse over two lines.
const QList<UsfmLine> lines{
    {.verseKey = 0, .text = u"The last words"_s, .format = heading},
    {.verseKey = 66022020, .text = u"He says: I come soon."_s, .format = poetry},
    {.verseKey = 66022020, .text = u"  Come,  Lord! "_s, .format = poetry},
    {.verseKey = 66022021, .text = u"Grace be with all."_s, .format = prose},
};

TEST(ScriptureWords, NumbersTheWordsOfEachVerseAcrossItsLines) {
    const QList<ScriptureWord> words = scriptureWords(lines);
    QList<ScriptureWordId> ids;
    QStringList texts;
    for (const ScriptureWord& word : words) {
        ids.append(word.id);
        texts.append(word.text);
    }
    // Past two thousand million: the ids need 64 bits.
    const ScriptureWordId verse20 = 66'022'020'000;
    // An id is the verse key times 1000 plus the word's index in the verse, from 0: "with" is the
    // third word of 66022021 and gets 66022021002.
    const ScriptureWordId verse21 = 66'022'021'000;
    EXPECT_EQ(ids, (QList<ScriptureWordId>{verse20, verse20 + 1, verse20 + 2, verse20 + 3,
                                           verse20 + 4, verse20 + 5, verse20 + 6, verse21,
                                           verse21 + 1, verse21 + 2, verse21 + 3}));
    EXPECT_EQ(texts, (QStringList{u"He"_s, u"says:"_s, u"I"_s, u"come"_s, u"soon."_s, u"Come,"_s,
                                  u"Lord!"_s, u"Grace"_s, u"be"_s, u"with"_s, u"all."_s}));
    // "Come," has index 5 because the count goes on from the five words of the verse's first line.
    // Its line is an index into the whole list, heading included, and its start skips the two
    // leading blanks.
    EXPECT_EQ(words[5].line, 2);
    EXPECT_EQ(words[5].start, 2);
}

TEST(ScriptureWords, ConvertsLinesReadingUnknownFormatsAsPlainParagraphs) {
    const QList<UsfmLine> converted =
        usfmLinesFrom({{.verseKey = 41001001, .format = u"q2"_s, .text = u"a"_s},
                       {.verseKey = 41001002, .format = u"xyz"_s, .text = u"b"_s}});
    EXPECT_EQ(converted[0].format, ParagraphFormat::fromJson(u"q2"));
    EXPECT_EQ(converted[1].format, ParagraphFormat::fromJson(u"m"));
    EXPECT_EQ(converted[1].verseKey, 41001002);
}

TEST(ScriptureSelectionController, OrdersTheRangeAndTellsOnlyOfChanges) {
    ScriptureSelectionController controller;
    controller.setWords(scriptureWords(lines));
    const QSignalSpy changes(&controller, &ScriptureSelectionController::selectionChanged);

    controller.clear();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(controller.getSelectedText(), QString());

    // The later word is given first: the ends are put in order. The text joins words with single
    // spaces, so the doubled blank after "Come," and the break between verses leave no trace.
    controller.selectRange(66'022'021'001, 66'022'020'005);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(controller.start(), 66'022'020'005);
    EXPECT_EQ(controller.end(), 66'022'021'001);
    EXPECT_EQ(controller.getSelectedText(), u"Come, Lord! Grace be"_s);

    // Once ordered, this is the range already selected, so no signal follows.
    controller.selectRange(66'022'020'005, 66'022'021'001);
    EXPECT_EQ(changes.count(), 1);

    controller.selectWord(66'022'020'003);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(controller.getSelectedText(), u"come"_s);

    // Only the first of the two calls changes anything, which takes the count from 2 to 3.
    controller.clear();
    controller.clear();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_FALSE(controller.hasSelection());
    EXPECT_FALSE(controller.start());
    EXPECT_FALSE(controller.end());
}

TEST(HighlightVerse, SelectsAVerseFromItsFirstWordToItsLast) {
    ScriptureSelectionController controller;
    controller.setWords(scriptureWords(lines));
    highlightVerse(controller, lines, 66'022'020'000);
    EXPECT_EQ(controller.start(), 66'022'020'000);
    EXPECT_EQ(controller.end(), 66'022'020'006);
    EXPECT_EQ(controller.getSelectedText(), u"He says: I come soon. Come, Lord!"_s);

    // Neither a verse that is not there nor the heading's verse selects anything.
    for (const ScriptureWordId missing : {66'022'019'000LL, 0LL}) {
        // The selection made above is left standing, not cleared, as its unchanged start shows.
        highlightVerse(controller, lines, missing);
        EXPECT_EQ(controller.start(), 66'022'020'000);
    }
}

} // namespace
} // namespace orvel
