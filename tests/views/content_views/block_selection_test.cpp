/*
 * Selects, copies, taps and walks through text shown as a column of blocks, with the pointer, the
 * keyboard and the accessibility interface. The fixture shows notes or a study step in a test
 * window, finds the column inside it and turns words into points to press on; the tests then
 * compare the selected text, the clipboard and the recorded taps. A long text does not make all
 * its block views at once: blockCount() counts every block, while blockView() gives null for one
 * not made yet. The later tests follow how reading, scrolling, a screen reader or the keyboard
 * gets such blocks made.
 */
#include "models/content_text/html_text.h"
#include "support/speech/speech_rig.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "views/content_views/expanded_content.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/speech/sentence_text.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

/// The user's selections are made with the real pointer, on notes and study steps as they show.
class BlockSelection : public testing::Test, protected test::SpeechRig {
protected:
    // The speech service has to be ready before a view is built on it. The clipboard is shared by
    // the whole process, so it is emptied lest a copy from an earlier test pass for a new one.
    BlockSelection() {
        EXPECT_TRUE(await(tts.initialize({})));
        QGuiApplication::clipboard()->clear();
    }

    // Returns the column inside the notes rather than the notes, since the drags and the selection
    // belong to the column.
    RichBlockColumn& showNotes(OtnRichContentOptions options) {
        window.show(new OtnRichContent(window.ui(), tts, std::move(options)));
        return window.find<RichBlockColumn>();
    }

    // A step gets no speech service from here; a test that needs one passes it in the options.
    RichBlockColumn& showStep(ExpandedContentOptions options) {
        window.show(new ExpandedContent(window.ui(), std::move(options)));
        return window.find<RichBlockColumn>();
    }

    /// Where the pointer stands to select from just before, or up to just after, `word` of a block.
    [[nodiscard]] static QPoint at(const RichBlockColumn& column, int block, const QString& word,
                                   bool after = false) {
        // The block's view must have been made already, as it is used without a check.
        const SentenceText& text = *column.blockView(block);
        const int found = static_cast<int>(text.laidOutText().indexOf(word));
        EXPECT_GE(found, 0) << word.toStdString();
        // With `after`, this is the word's last character: in "Jesus went", "went" starts at 6 and
        // is four long, so 6 + 4 - 1 = 9.
        const int offset = after ? found + static_cast<int>(word.size()) - 1 : found;
        const QRect character = text.characterRect(offset);
        // Right to left, a character starts at its right edge.
        const bool leftEdge = (column.layoutDirection() == Qt::LeftToRight) != after;
        // One pixel inside the character's edge, so that the point falls on this character and not
        // on its neighbour. Left to right, a word is entered at the left edge of its first
        // character and left at the right edge of its last; right to left it is the other way
        // round.
        const int x = leftEdge ? character.left() + 1 : character.right() - 1;
        return text.mapTo(&column, QPoint(x, character.center().y()));
    }

    void drag(RichBlockColumn& column, QPoint from, QPoint to) { window.drag(column, from, to); }

    [[nodiscard]] static QString clipboard() { return QGuiApplication::clipboard()->text(); }

    test::TestWindow window;
};

const FiaKeyTerm shepherd{.name = u"shepherd"_s, .language = u"eng"_s};

// Finds the same term whatever name is looked up, and records the label of each tap. The list is
// held by reference, so it has to outlive the view that gets these links.
KeyTermLinks shepherdLinks(QStringList& taps) {
    return {.lookupByName = [](const QString&) { return std::optional(shepherd); },
            .onKeyTermTap = [&taps](const QString& label,
                                    const std::optional<FiaKeyTerm>&) { taps.append(label); }};
}

TEST_F(BlockSelection, ADragAcrossBlocksCopiesTheirPlainText) {
    // Each case names the word where the drag starts and the word where it ends. `step` chooses a
    // study step instead of notes, and `direction` is used for notes alone.
    const struct Case {
        QString html;
        bool step;
        std::optional<Qt::LayoutDirection> direction;
        int fromBlock;
        QString fromWord;
        int toBlock;
        QString toWord;
        QString copied;
    } cases[] = {
        {u"<p>Jesus went up the hill.</p><p>He sat down to teach.</p>"_s,
         false,
         {},
         0,
         u"went"_s,
         1,
         u"sat"_s,
         u"went up the hill.\nHe sat"_s},
        // Upwards, the same text.
        {u"<p>Jesus went up the hill.</p><p>He sat down to teach.</p>"_s,
         false,
         {},
         1,
         u"sat"_s,
         0,
         u"went"_s,
         u"went up the hill.\nHe sat"_s},
        // A heading and list items are blocks too; the bullets are not text.
        {u"<h2>Grace</h2><ul><li>A gift.</li><li>Not earned.</li></ul>"_s,
         false,
         {},
         0,
         u"Grace"_s,
         2,
         u"Not"_s,
         u"Grace\nA gift.\nNot"_s},
        {u"<p>النعمة عطية من الله.</p><p>لا يكسبها أحد.</p>"_s, false, Qt::RightToLeft, 0,
         u"عطية"_s, 1, u"يكسبها"_s, u"عطية من الله.\nلا يكسبها"_s},
        // A key term's icon stands in the text as a character of its own, which is never copied.
        {u"<p>The <span data-resourceType=\"FIAKeyTerms\">shepherd</span> calls.</p>"
         u"<p>Sheep follow him.</p>"_s,
         true,
         {},
         0,
         u"The"_s,
         1,
         u"follow"_s,
         u"The shepherd calls.\nSheep follow"_s},
    };
    for (const Case& c : cases) {
        QStringList taps;
        RichBlockColumn& column =
            c.step ? showStep({.step = {.html = c.html},
                               .keyTerms = shepherdLinks(taps),
                               .onBlockTap = [&taps](const QString&) { taps += u"block"_s; }})
                   : showNotes({.html = c.html, .textDirection = c.direction});
        // Upwards, the drag starts at the end of the text it selects. In the second case it goes
        // from just after "sat" to just before "went", so both words are still taken whole.
        const bool upwards = c.toBlock < c.fromBlock;
        drag(column, at(column, c.fromBlock, c.fromWord, upwards),
             at(column, c.toBlock, c.toWord, !upwards));
        EXPECT_EQ(column.selectedText(), c.copied) << c.html;
        EXPECT_EQ(taps, QStringList()) << "a drag is no tap: " << c.html;
        window.press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard(), c.copied) << c.html;
        // What shows the selection is the blocks' own painting of it.
        EXPECT_GT(column.blockView(c.toBlock)->selection().second, 0) << c.html;
    }
}

TEST_F(BlockSelection, AClickThatDoesNotTravelStillTapsAndDropsTheSelection) {
    QStringList taps;
    const QString html = u"<p>The <span data-resourceType=\"FIAKeyTerms\">shepherd</span> calls."
                         u"</p><p>Sheep follow him.</p>"_s;
    RichBlockColumn& column =
        showStep({.step = {.html = html},
                  .keyTerms = shepherdLinks(taps),
                  .onBlockTap = [&taps](const QString& spoken) { taps += u"read: "_s + spoken; }});
    drag(column, at(column, 0, u"calls"_s), at(column, 1, u"Sheep"_s, true));
    ASSERT_EQ(column.selectedText(), u"calls.\nSheep"_s);

    // The press lands in the middle of the linked word, yet the tap reports the whole label.
    window.click(column, at(column, 0, u"herd"_s));
    EXPECT_EQ(taps, QStringList{u"shepherd"_s});
    EXPECT_EQ(column.selectedText(), QString());
    // A pair of zeros means no selection. The block's own share has to be cleared too, or it would
    // go on painting what the column has dropped.
    EXPECT_EQ(column.blockView(0)->selection(), std::pair(0, 0));

    // Away from a link, a click taps the block and hands over its whole spoken text.
    window.click(column, at(column, 1, u"follow"_s));
    EXPECT_EQ(taps, (QStringList{u"shepherd"_s, u"read: Sheep follow him."_s}));

    // A press that starts on the link and travels selects instead.
    taps.clear();
    drag(column, at(column, 0, u"shep"_s), at(column, 0, u"calls"_s, true));
    EXPECT_EQ(taps, QStringList());
    // The drag ends just after the "s" of "calls", so the full stop stays out.
    EXPECT_EQ(column.selectedText(), u"shepherd calls"_s);
}

TEST_F(BlockSelection, TheKeyboardAndTheMenuSelectAllAndCopy) {
    const QString html = u"<h3>Grace</h3><p>It is a gift.</p><blockquote>Nobody earns it."
                         u"</blockquote>"_s;
    RichBlockColumn& column = showNotes({.html = html});
    const QString whole = u"Grace\nIt is a gift.\nNobody earns it."_s;

    // The click moves the focus into the text, which the key presses need, and leaves nothing
    // selected.
    window.click(column, at(column, 1, u"gift"_s));
    window.press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(column.selectedText(), whole);
    window.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), whole);

    window.click(column, at(column, 0, u"Grace"_s));
    // The same text was copied a moment ago; without clearing it, the copy from the menu would
    // pass even if it did nothing.
    QGuiApplication::clipboard()->clear();
    window.rightClick(column, at(column, 2, u"earns"_s));
    window.click(window.l10n().selectAll());
    EXPECT_EQ(column.selectedText(), whole);
    // Opening the menu a second time must keep the selection, or there would be nothing left to
    // copy.
    window.rightClick(column, at(column, 2, u"earns"_s));
    window.click(window.l10n().copyButton());
    EXPECT_EQ(clipboard(), whole);
}

TEST_F(BlockSelection, ADoubleClickSelectsAWordWithoutTappingTwice) {
    QList<int> taps;
    const QString html = u"<p>Jesus went up the hill.</p><p>He sat down to teach.</p>"_s;
    RichBlockColumn& column =
        showStep({.step = {.html = html}, .ttsService = &tts, .onSentenceTap = [&taps](int index) {
                      taps += index;
                  }});
    const QPoint word = at(column, 1, u"down"_s);
    // A double click holds two presses and two releases. The first click may tap the sentence, the
    // second has to select the word without another tap. It is sent to the window itself, hence
    // the point in the window's coordinates.
    QTest::mouseDClick(window.window.windowHandle(), Qt::LeftButton, {},
                       column.mapTo(&window.window, word + QPoint(4, 0)));
    window.settle();
    EXPECT_EQ(column.selectedText(), u"down"_s);
    // Sentences are numbered through the whole text: the first block holds sentence 0, so the
    // second block's only sentence is 1.
    EXPECT_EQ(taps, QList{1});
}

TEST_F(BlockSelection, ReadingAloudKeepsTheSelectionAndANewTextDropsIt) {
    const QString html = u"<p>It is a gift. Nobody earns it.</p><p>It is free.</p>"_s;
    // The same string is given to the notes and to the speech service, so that the notes can tell
    // that it is their text being read.
    const QString spoken = htmlToPlainText(html);
    auto* notes = new OtnRichContent(window.ui(), tts, {.html = html, .spokenText = spoken});
    window.show(notes);
    RichBlockColumn& column = window.find<RichBlockColumn>();
    drag(column, at(column, 0, u"Nobody"_s), at(column, 1, u"free"_s, true));
    ASSERT_EQ(column.selectedText(), u"Nobody earns it.\nIt is free"_s);

    await(tts.speak(spoken));
    devices.engine->reach(u"Nobody"_s);
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<SentenceSpan>& spans = column.blockView(0)->spans();
        // The sentence being read is marked by the background of its span. Waiting for it makes
        // sure that the spans have really changed before the selection is checked again.
        return std::ranges::any_of(spans,
                                   [](const auto& span) { return span.background.isValid(); });
    }));
    EXPECT_EQ(column.selectedText(), u"Nobody earns it.\nIt is free"_s);

    // The new text opens with the same sentence, but the old selection has no meaning in it and
    // must go, from the column and from its blocks.
    notes->setOptions({.html = u"<p>It is a gift.</p><p>It is given.</p>"_s});
    window.settle();
    EXPECT_EQ(column.selectedText(), QString());
    EXPECT_EQ(column.blockView(1)->selection(), std::pair(0, 0));
}

TEST_F(BlockSelection, ADragPastTheEdgeOfWhatScrollsTheTextScrollsItOn) {
    QString html;
    for (int paragraph = 1; paragraph <= 20; ++paragraph) {
        html += u"<p>Paragraph %1.</p>"_s.arg(paragraph);
    }
    auto* notes = new OtnRichContent(window.ui(), tts, {.html = html});
    auto* area = new ScrollColumn({}, {notes});
    area->setFixedHeight(120);
    window.show(boxed(column({area, new QWidget})));
    RichBlockColumn& blocks = window.find<RichBlockColumn>();
    // A point 60 pixels below the lower edge of the scrolling area, put in the column's
    // coordinates because the moves are given in those.
    const QPoint below = blocks.mapFrom(area, QPoint(40, area->height() + 60));

    window.mouseDown(blocks, at(blocks, 0, u"Paragraph"_s));
    for (int step = 1; step <= 12; ++step) {
        // Shifts by a pixel each time, so that no two moves go to the same place.
        window.mouseMove(blocks, below + QPoint(step, 0));
    }
    window.mouseUp();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(blocks.selectedText().startsWith(u"Paragraph 1.\nParagraph 2."_s));
    // More than five line breaks means at least seven paragraphs, more than the 120 pixel area is
    // meant to show at once, so the selection grew as the text scrolled.
    EXPECT_GT(blocks.selectedText().count(u'\n'), 5) << blocks.selectedText().toStdString();
}

TEST_F(BlockSelection, ALongNoteMakesItsBlocksAsTheyAreReadOrScrollIntoView) {
    QString html;
    QStringList lines;
    for (int paragraph = 0; paragraph < 300; ++paragraph) {
        html += u"<p>Paragraph %1 says one thing.</p>"_s.arg(paragraph);
        lines += u"Paragraph %1 says one thing."_s.arg(paragraph);
    }
    const QString spoken = htmlToPlainText(html);
    auto* area = new ScrollColumn(
        {}, {new OtnRichContent(window.ui(), tts, {.html = html, .spokenText = spoken})});
    area->setFixedHeight(300);
    window.show(boxed(column({area, new QWidget})));
    RichBlockColumn& blocks = window.find<RichBlockColumn>();
    ASSERT_EQ(blocks.blockCount(), 300);
    // The count includes every block, but the last one, far below the area of 300 pixels, has no
    // view yet.
    EXPECT_EQ(blocks.blockView(299), nullptr) << "made before it could show";
    // The column is already taller than 300 copies of its first block, so the scroll bar has about
    // the right range before the other views exist.
    EXPECT_GT(blocks.height(), 300 * blocks.blockView(0)->height()) << "the rest is stood for";

    // All is selected, the blocks not made yet too, and those made later show their part of it.
    blocks.selectAll();
    EXPECT_EQ(blocks.selectedText(), lines.join(u'\n'));
    await(tts.speak(spoken));
    devices.engine->reach(u"Paragraph 250 "_s);
    ASSERT_TRUE(test::waitUntil([&] {
        // This block is null until reading gets there and has it made, so the pointer is tested
        // before its spans.
        const SentenceText* read = blocks.blockView(250);
        return read && std::ranges::any_of(read->spans(), [](const SentenceSpan& span) {
                   return span.background.isValid();
               });
    }));
    window.settle();
    EXPECT_GT(area->verticalScrollBar()->value(), 0) << "the block being read is kept in view";
    // The block was made after everything was selected, and still shows itself as selected from
    // end to end.
    EXPECT_EQ(blocks.blockView(250)->selection().second,
              blocks.blockView(250)->laidOutText().size());
    // Reading keeps its own block in view, so it is stopped before the test scrolls to the end.
    await(tts.stop());

    QScrollBar& bar = *area->verticalScrollBar();
    for (int turn = 0; turn < 20 && !blocks.blockView(299); ++turn) {
        bar.setValue(bar.maximum());
        window.settle();
    }
    ASSERT_NE(blocks.blockView(299), nullptr);
    EXPECT_EQ(blocks.selectedText(), lines.join(u'\n'));
}

// Blocks as long as a book's chapters are made a few at a time, as each is lined up on the window's
// thread as it is made; short ones a screenful and more at a time.
TEST_F(BlockSelection, MakesLongBlocksAFewAtATime) {
    // Counts the views from the first block up to the first one not made. No events are handled
    // between setting the blocks and counting, so this is the first slice alone.
    const auto madeAtFirst = [](qsizetype words) {
        const QList<RichBlock> blocks(100, {.spans = {{.text = u"Word "_s.repeated(words)}}});
        RichBlockColumn column;
        column.setBlocks(blocks);
        int made = 0;
        while (column.blockView(made) != nullptr) {
            ++made;
        }
        return made;
    };
    // Six words make 30 characters a block, and the slice reaches its full number of rows. With
    // 4,000 words, or 20,000 characters, it must stop after four at most.
    EXPECT_EQ(madeAtFirst(6), rowsListedPerTurn);
    EXPECT_LE(madeAtFirst(4'000), 4);
}

// A screen reader walks the blocks that are made: while one is on, a long text makes them all, a
// slice at a time.
TEST_F(BlockSelection, ALongTextMakesAllItsBlocksForAScreenReader) {
    QString html;
    for (int paragraph = 0; paragraph < 300; ++paragraph) {
        html += u"<p>Paragraph %1 says one thing.</p>"_s.arg(paragraph);
    }
    QAccessible::setActive(true);
    // The flag holds for the whole process. The guard resets it even when an assertion leaves the
    // test early, so that later tests do not get all their blocks made.
    const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
    auto* area = new ScrollColumn(
        {}, {new OtnRichContent(window.ui(), tts,
                                {.html = html, .spokenText = htmlToPlainText(html)})});
    area->setFixedHeight(300);
    window.show(boxed(column({area, new QWidget})));
    RichBlockColumn& blocks = window.find<RichBlockColumn>();
    ASSERT_EQ(blocks.blockCount(), 300);
    // Nothing is scrolled or read here, so it is the active screen reader that gets the last block
    // made.
    EXPECT_TRUE(test::waitUntil([&] { return blocks.blockView(299) != nullptr; }));
}

TEST_F(BlockSelection, TheKeyboardPassesATextInOneStopAndTheArrowsLeadThroughIt) {
    QString html;
    for (int paragraph = 0; paragraph < 59; ++paragraph) {
        html += u"<p>Paragraph %1 tells of the hill. Then it ends.</p>"_s.arg(paragraph);
    }
    // This is block 59, after 59 paragraphs of two sentences each, and it holds the only link.
    html += uR"(<p>The <span data-resourceType="FIAKeyTerms">shepherd</span> calls.</p>)"_s;
    QStringList taps;
    QList<int> sentenceTaps;
    auto* before = new QPushButton(u"Before"_s);
    auto* after = new QPushButton(u"After"_s);
    auto* step = new ExpandedContent(window.ui(),
                                     {.step = {.html = html},
                                      .keyTerms = shepherdLinks(taps),
                                      .ttsService = &tts,
                                      .onSentenceTap = [&](int index) { sentenceTaps += index; }});
    window.show(boxed(column({before, new ScrollColumn({}, {step}), after})));
    const RichBlockColumn& blocks = step->blocks();
    // A block far down may have no view yet, and that counts as not focused.
    const auto focused = [&](int block) {
        return blocks.blockView(block) && blocks.blockView(block)->hasFocus();
    };
    before->setFocus();
    window.press(Qt::Key_Tab);
    EXPECT_TRUE(focused(0));
    window.press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "past the whole text";

    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(focused(0));
    window.press(Qt::Key_Right);
    // The first press goes to the second sentence of block 0, the second one on to block 1.
    window.press(Qt::Key_Right);
    EXPECT_TRUE(focused(1)) << "on from the last sentence of a block to the next";
    window.press(Qt::Key_Left);
    EXPECT_TRUE(focused(0));
    // Going left enters block 0 at its end, so Return taps sentence 1 and not sentence 0.
    window.press(Qt::Key_Return);
    EXPECT_EQ(sentenceTaps, QList{1}) << "the last sentence of the block";
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Tab);
    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    // The column remembers its place: Shift+Tab returns to block 1, not to the first block or the
    // last.
    EXPECT_TRUE(focused(1)) << "back where the keyboard left the text";

    // Blocks 1 to 58 have two sentences each, so some 116 presses lead to the link's block. The
    // limit of 200 ends the loop if the focus gets stuck.
    for (int presses = 0; presses < 200 && !focused(59); ++presses) {
        window.press(Qt::Key_Right);
    }
    ASSERT_TRUE(focused(59)) << "into blocks not made at first";
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Return);
    // After one more press of the arrow, Return opens the key term instead of tapping a sentence.
    EXPECT_EQ(taps, QStringList{u"shepherd"_s});
}

// A link far down a long text is what the one Tab stop and the arrows lead to, but the blocks up to
// it are made a slice at a time, as those up to the one being read are.
TEST_F(BlockSelection, ALinkFarDownALongTextIsReachedWithoutMakingEveryBlockAtOnce) {
    int taps = 0;
    const RichBlock link{.spans = {{.text = u"Open."_s, .onTap = [&taps] { ++taps; }}}};
    // Plain blocks without a tap offer the keyboard nothing to stop at, so the link after them, at
    // index 500, is the one stop in the first round.
    QList<RichBlock> blocks(500, RichBlock{.spans = {{.text = u"Plain words."_s}}});
    blocks.append(link);
    for (const bool byArrow : {false, true}) {
        SCOPED_TRACE(byArrow);
        auto* before = new QPushButton(u"Before"_s);
        auto* column = new RichBlockColumn;
        // The namespace is spelled out because the local variable hides the layout function of the
        // same name.
        window.show(boxed(orvel::column({before, new ScrollColumn({}, {column})})));
        const auto focused = [&](int block) {
            return column->blockView(block) && column->blockView(block)->hasFocus();
        };
        if (byArrow) {
            // Puts a second link in front for the round with the arrow, so the list grows to 502
            // blocks and the last link moves from 500 to 501. The rounds have to run in this
            // order.
            blocks.prepend(link);
        }
        column->setBlocks(blocks);
        EXPECT_EQ(column->blockView(200), nullptr);
        before->setFocus();
        if (byArrow) {
            window.press(Qt::Key_Tab);
            ASSERT_TRUE(focused(0));
            // The key goes straight to the block and the check follows with no wait between: one
            // press must not make the hundreds of blocks on the way.
            QTest::keyClick(column->blockView(0), Qt::Key_Right);
            EXPECT_EQ(column->blockView(200), nullptr);
        } else {
            // With no link nearer, the blocks up to this one are made without any scrolling, and
            // Tab is pressed once the link exists.
            ASSERT_TRUE(test::waitUntil([&] { return column->blockView(500) != nullptr; }));
            window.press(Qt::Key_Tab);
        }
        const int last = static_cast<int>(blocks.size()) - 1;
        // The focus may arrive later than the key press, since the link can take it only after its
        // view is made.
        ASSERT_TRUE(test::waitUntil([&] { return focused(last); }));
        window.press(Qt::Key_Return);
    }
    // One tap from each round; the counter is shared by every copy of the link.
    EXPECT_EQ(taps, 2);
}

TEST_F(BlockSelection, AReaderReadsEachBlockAsTextAndSelectsInIt) {
    const QString html = u"<p>Jesus went up the hill to pray alone, and the crowd stayed below "
                         u"by the water.</p><p>He sat down to teach.</p>"_s;
    RichBlockColumn& column = showNotes({.html = html});
    // Narrow enough for the first paragraph to wrap, so that reading line by line has more than
    // one line to give.
    window.resize(220, 400);
    QAccessibleInterface* block = QAccessible::queryAccessibleInterface(column.blockView(0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->role(), QAccessible::StaticText);
    EXPECT_TRUE(block->state().readOnly);
    EXPECT_FALSE(block->state().editable);
    QAccessibleTextInterface& reading = *block->textInterface();
    const auto [lines, tops] = test::readByLine(reading);
    EXPECT_GT(lines.size(), 1);
    // Joined with nothing between them, the lines give the exact text: no character is lost or
    // read twice where a line breaks.
    EXPECT_EQ(lines.join(QString()), column.blockView(0)->laidOutText());

    // The end is not included: 6 to 10 takes characters 6, 7, 8 and 9, which are "went". A
    // selection made by a screen reader becomes the column's own, and removing it clears the
    // column too.
    reading.setSelection(0, 6, 10);
    EXPECT_EQ(column.selectedText(), u"went"_s);
    int start = 0;
    int end = 0;
    reading.selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(6, 10));
    reading.removeSelection(0);
    EXPECT_EQ(column.selectedText(), QString());
}

} // namespace
} // namespace orvel
