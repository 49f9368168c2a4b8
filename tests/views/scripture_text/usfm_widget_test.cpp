#include "support/scripture_text/long_chapter.h"
#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/layout/scroll_column.h"
#include "views/scripture_text/usfm_widget.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

namespace orvel {
namespace {

const ScriptureWordId verse1 = 41'001'001'000;
const ScriptureWordId verse2 = 41'001'002'000;

/// Mark 1:1-2 under a heading, the second verse going on in the first one's paragraph.
QList<UsfmLine> shortPassage() {
    return {
        {.verseKey = 0, .text = u"The beginning"_s, .format = ParagraphFormat::fromJson(u"s1")},
        {.verseKey = 41001001,
         .text = u"This is where the good news begins."_s,
         .format = ParagraphFormat::fromJson(u"p")},
        {.verseKey = 41001002,
         .text = u"A voice was promised long ago."_s,
         .format = ParagraphFormat::fromJson(u"v")},
    };
}

/// A text view with a tap handler that records the taps.
struct Reader {
    explicit Reader(QList<UsfmLine> lines, int width = 320,
                    std::optional<Qt::LayoutDirection> direction = {}) {
        text = new UsfmWidget(controller, {.onWordTap =
                                               [this](ScriptureWordId id) {
                                                   taps.append(id);
                                                   if (onTap) {
                                                       onTap(id);
                                                   }
                                               },
                                           .direction = direction});
        text->setLines(std::move(lines));
        text->setFixedWidth(width);
        window.show(boxed(column({text})));
    }

    [[nodiscard]] QPoint centreOf(ScriptureWordId id) const { return text->wordRect(id)->center(); }

    void shiftClick(ScriptureWordId id) const {
        QTest::mouseClick(window.window.windowHandle(), Qt::LeftButton, Qt::ShiftModifier,
                          text->mapTo(&window.window, centreOf(id)));
        window.settle();
    }

    ScriptureSelectionController controller;
    test::TestWindow window;
    UsfmWidget* text = nullptr;
    QList<ScriptureWordId> taps;
    /// What the owner does with a tap, besides recording it.
    std::function<void(ScriptureWordId)> onTap;
};

// A verse of a file from elsewhere may hold a run of letters without a space: it is laid out
// without holding the window for the length of the run on every line.
TEST(UsfmWidget, LaysOutARunOfLettersWithoutASpaceWithoutHoldingTheWindow) {
    const test::ThreadClock took;
    Reader reader({{.verseKey = 41001001,
                    .text = u"Data "_s + QString(200'000, u'W'),
                    .format = ParagraphFormat::fromJson(u"p")}});
    reader.window.settle();
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_GT(reader.text->height(), 100 * reader.text->wordRect(verse1)->height());
}

TEST(UsfmWidget, ATapGoesToTheHandlerWithTheWordsId) {
    Reader reader(shortPassage());
    reader.window.click(*reader.text, reader.centreOf(verse2 + 1));
    EXPECT_EQ(reader.taps, QList<ScriptureWordId>{verse2 + 1});
    EXPECT_FALSE(reader.controller.hasSelection());

    // The heading and the verse numbers are not words.
    const QRect first = *reader.text->wordRect(verse1);
    EXPECT_FALSE(reader.text->wordAt(QPoint(first.center().x(), first.top() - 12)));
    reader.window.click(*reader.text, QPoint(first.center().x(), first.top() - 12));
    EXPECT_EQ(reader.taps.size(), 1);
    EXPECT_FALSE(reader.text->wordRect(0));
}

TEST(UsfmWidget, AReaderReadsItByWordAndLaidOutLineWithItsVerseNumbersAndSelectsWholeWords) {
    Reader reader(shortPassage(), 160);
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(reader.text);
    QAccessibleTextInterface* reading = node.textInterface();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(node.role(), QAccessible::StaticText);
    EXPECT_EQ(node.editableTextInterface(), nullptr);
    // The chapter's number, set large beside the first lines, stands for the first verse's.
    const QString text = u"The beginning\n1\u00A0This is where the good news begins. 2\u00A0A "
                         u"voice was promised long ago.\n"_s;
    EXPECT_EQ(reading->text(0, reading->characterCount()), text);
    EXPECT_EQ(node.text(QAccessible::Name), text) << "without a name, it is named by its text";

    int start = 0;
    int end = 0;
    const int good = static_cast<int>(text.indexOf(u"good"_s));
    EXPECT_EQ(reading->textAtOffset(good + 1, QAccessible::WordBoundary, &start, &end), u"good"_s);
    EXPECT_EQ(std::pair(start, end), std::pair(good, good + 4));
    const int chapter = static_cast<int>(text.indexOf(u'1'));
    EXPECT_EQ(reading->textAtOffset(chapter, QAccessible::WordBoundary, &start, &end), u"1"_s);

    // Line by line, as the narrow text broke its paragraphs; the number with the first line.
    const auto [lines, tops] = test::readByLine(*reading);
    EXPECT_EQ(lines.join(QString()), text);
    EXPECT_GT(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.value(1).startsWith(u"1\u00A0This"_s)) << lines.value(1).toStdString();
    EXPECT_TRUE(std::ranges::is_sorted(tops) && std::ranges::adjacent_find(tops) == tops.end());
    EXPECT_EQ(reading->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), lines.value(1));
    EXPECT_EQ(reading->textAtOffset(chapter + 1, QAccessible::LineBoundary, &start, &end),
              lines.value(1));
    EXPECT_EQ(reading->offsetAtPoint(reading->characterRect(good + 2).center()), good + 2);

    // Where it is drawn: before the first word, as tall as two lines.
    const QRect number = reading->characterRect(chapter);
    const QRect first = reading->characterRect(chapter + 2);
    EXPECT_LT(number.right(), first.left());
    EXPECT_GT(number.height(), first.height());
    EXPECT_EQ(reading->offsetAtPoint(number.center()), chapter);

    // From within "good" to within "news": the words that the span touches.
    reading->setSelection(0, good + 1, good + 7);
    EXPECT_EQ(reader.controller.start(), verse1 + 4);
    EXPECT_EQ(reader.controller.end(), verse1 + 5);
    reading->selection(0, &start, &end);
    EXPECT_EQ(reading->text(start, end), u"good news"_s);
    reading->removeSelection(0);
    EXPECT_EQ(reading->selectionCount(), 0);

    // While it takes no taps, as while it plays, a reader selects nothing either.
    reader.text->setWordTapHandler({});
    reading->setSelection(0, good, good + 4);
    EXPECT_FALSE(reader.controller.hasSelection());
}

TEST(UsfmWidget, SelectsByDraggingAndShiftClicking) {
    Reader reader(shortPassage());
    reader.window.drag(*reader.text, reader.centreOf(verse1 + 2), reader.centreOf(verse2 + 1));
    EXPECT_EQ(reader.controller.start(), verse1 + 2);
    EXPECT_EQ(reader.controller.end(), verse2 + 1);
    EXPECT_EQ(reader.controller.getSelectedText(), u"where the good news begins. A voice"_s);
    EXPECT_TRUE(reader.taps.isEmpty());

    // Backwards past the first word, and then extended from where the drag began.
    reader.window.drag(*reader.text, reader.centreOf(verse1 + 3), {1, 1});
    EXPECT_EQ(reader.controller.start(), verse1);
    EXPECT_EQ(reader.controller.end(), verse1 + 3);
    // The same lines again, as an owner gives them on each update, change nothing.
    reader.text->setLines(shortPassage());
    reader.shiftClick(verse2 + 5);
    EXPECT_EQ(reader.controller.start(), verse1 + 3);
    EXPECT_EQ(reader.controller.end(), verse2 + 5);
    EXPECT_TRUE(reader.taps.isEmpty());
}

TEST(UsfmWidget, ALongPressSelectsTheWordHeld) {
    Reader reader(shortPassage());
    reader.window.longPress(*reader.text, reader.centreOf(verse1 + 4));
    EXPECT_EQ(reader.controller.start(), verse1 + 4);
    EXPECT_EQ(reader.controller.end(), verse1 + 4);
    EXPECT_TRUE(reader.taps.isEmpty());
}

TEST(UsfmWidget, SelectsWithTheKeyboardAndCopiesTheSelectedWords) {
    Reader reader(shortPassage(), 200);
    reader.window.press(Qt::Key_Tab);
    ASSERT_TRUE(reader.text->hasFocus());
    reader.window.press(Qt::Key_Right);
    reader.window.press(Qt::Key_Right, Qt::ShiftModifier);
    reader.window.press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(reader.controller.start(), verse1 + 1);
    EXPECT_EQ(reader.controller.end(), verse1 + 3);

    reader.window.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"is where the"_s);

    // A row down, then to the row's end, then the whole text's end.
    reader.window.press(Qt::Key_Down, Qt::ShiftModifier);
    const QRect end = *reader.text->wordRect(*reader.controller.end());
    EXPECT_GT(end.top(), reader.text->wordRect(verse1 + 3)->top());
    reader.window.press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(reader.controller.end(), verse2 + 5);
    EXPECT_EQ(reader.controller.start(), verse1 + 1);

    reader.window.press(Qt::Key_Return);
    EXPECT_EQ(reader.taps, QList<ScriptureWordId>{verse2 + 5});
    reader.window.press(Qt::Key_Escape);
    EXPECT_FALSE(reader.controller.hasSelection());
}

TEST(UsfmWidget, ExtendsASelectionThatTheOwnerMadeFromItsOtherEnd) {
    Reader reader(shortPassage());
    reader.onTap = [&reader](ScriptureWordId id) { reader.controller.selectWord(id); };

    // A tap after a drag: Shift goes on from the tapped word, not from where the drag began.
    reader.window.drag(*reader.text, reader.centreOf(verse1 + 2), reader.centreOf(verse1 + 4));
    reader.window.click(*reader.text, reader.centreOf(verse2 + 2));
    reader.window.press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(reader.controller.start(), verse2 + 2);
    EXPECT_EQ(reader.controller.end(), verse2 + 3);

    // A range that the owner selects, which begins at the keyboard's word: Shift goes on from
    // the range's far end.
    reader.controller.selectRange(verse2 + 3, verse2 + 5);
    reader.window.press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(reader.controller.start(), verse2 + 2);
    EXPECT_EQ(reader.controller.end(), verse2 + 5);

    // The whole passage, selected from its first possible id to its last, as "select all" does;
    // a Shift-click keeps its first word.
    reader.controller.selectRange(0, verse2 + 999);
    reader.shiftClick(verse1 + 3);
    EXPECT_EQ(reader.controller.start(), verse1);
    EXPECT_EQ(reader.controller.end(), verse1 + 3);
}

TEST(UsfmWidget, WithoutATapHandlerOnlyShowsTheSelection) {
    Reader reader(shortPassage());
    reader.text->setWordTapHandler({});
    reader.window.drag(*reader.text, reader.centreOf(verse1), reader.centreOf(verse2));
    reader.window.longPress(*reader.text, reader.centreOf(verse1 + 1));
    EXPECT_FALSE(reader.controller.hasSelection());
    EXPECT_EQ(reader.text->focusPolicy(), Qt::NoFocus);

    // The owner still selects through the controller, as for the verse being played.
    highlightVerse(reader.controller, reader.text->lines(), verse2);
    EXPECT_EQ(reader.controller.getSelectedText(), u"A voice was promised long ago."_s);
}

TEST(UsfmWidget, RunsRightToLeftTextFromTheRight) {
    const QList<UsfmLine> lines{{.verseKey = 41001002,
                                 .text = u"وعد صوت منذ زمن بعيد"_s,
                                 .format = ParagraphFormat::fromJson(u"p")}};
    Reader reader(lines, 320);
    EXPECT_GT(reader.text->wordRect(verse2)->left(), reader.text->wordRect(verse2 + 1)->right());
    EXPECT_GT(reader.text->wordRect(verse2)->right(), 320 - 40);

    // The arrow that points along the text goes on to the next word.
    reader.window.press(Qt::Key_Tab);
    reader.window.press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(reader.controller.start(), verse2);
    EXPECT_EQ(reader.controller.end(), verse2 + 1);
}

TEST(UsfmWidget, AReaderFindsTheChapterNumberRightToLeftWhereItStands) {
    const QList<UsfmLine> lines{{.verseKey = 41003001,
                                 .text = u"وعد صوت منذ زمن بعيد"_s,
                                 .format = ParagraphFormat::fromJson(u"p")}};
    Reader reader(lines, 320);
    QAccessibleTextInterface& reading =
        *QAccessible::queryAccessibleInterface(reader.text)->textInterface();
    EXPECT_EQ(reading.text(0, 6), u"3\u00A0وعد "_s);
    const QRect number = reading.characterRect(0);
    EXPECT_GT(number.left(), reading.characterRect(2).right());
    EXPECT_EQ(reading.offsetAtPoint(number.center()), 0);

    // A word selected by offsets is the word at them.
    reading.setSelection(0, 6, 9);
    EXPECT_EQ(reader.controller.getSelectedText(), u"صوت"_s);
}

TEST(UsfmWidget, SetsPoetryAndTheChapterNumberWithinItsWidth) {
    Reader reader(test::longPoemChapter(), 240);
    const ScriptureWordId poem = 19'119'000'000;
    // The chapter's number stands beside the first two rows, which start after it.
    const QRect first = *reader.text->wordRect(poem + 1'000);
    const QRect thirdVerse = *reader.text->wordRect(poem + 3'000);
    EXPECT_GT(first.left(), thirdVerse.left() + 20);
    // The second line of a verse is poetry one level deeper.
    const auto& words = reader.controller.words();
    const auto secondLine = std::ranges::find_if(words, [&](const ScriptureWord& word) {
        return word.id / wordsPerVerse == 19'119'003 && word.line != words[0].line &&
               reader.text->lines()[word.line].format.level == 2;
    });
    ASSERT_NE(secondLine, words.end());
    EXPECT_GT(reader.text->wordRect(secondLine->id)->left(), thirdVerse.left());

    for (const ScriptureWord& word : words) {
        const QRect rect = *reader.text->wordRect(word.id);
        ASSERT_TRUE(rect.left() >= 0 && rect.right() <= 240) << word.text.toStdString();
    }
    EXPECT_GT(reader.text->heightForWidth(160), reader.text->heightForWidth(240));
    EXPECT_EQ(reader.text->height(), reader.text->heightForWidth(240));
}

TEST(UsfmWidget, ScrollsTheAreaAroundWhileADragGoesBeyondIt) {
    ScriptureSelectionController controller;
    test::TestWindow window;
    auto* text = new UsfmWidget(controller, {.onWordTap = [](ScriptureWordId) {}});
    text->setLines(test::longPoemChapter());
    auto* area = new ScrollColumn({}, {text});
    area->setFixedSize(320, 200);
    window.show(boxed(column({area})));
    const ScriptureWordId first = controller.words().first().id;

    window.mouseDown(*text, text->wordRect(first)->center());
    window.mouseMove(*text, text->wordRect(first)->center() + QPoint(4, 0));
    window.mouseMove(*area, {160, 260});
    QScrollBar* bar = area->verticalScrollBar();
    EXPECT_TRUE(test::waitUntil([&] { return bar->value() > 400; }));
    window.mouseUp();
    EXPECT_EQ(controller.start(), first);
    const QRect end = *text->wordRect(*controller.end());
    EXPECT_GT(end.top(), 400);
}

TEST(UsfmWidget, AFingerScrollsUnlessHeldStillOnAWordFirst) {
    ScriptureSelectionController controller;
    test::TestWindow window;
    auto* text = new UsfmWidget(controller, {.onWordTap = [](ScriptureWordId) {}});
    text->setLines(test::longPoemChapter());
    auto* area = new ScrollColumn({}, {text});
    area->setFixedSize(320, 300);
    window.show(boxed(column({area})));
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    const auto finger = [&] {
        return QTest::touchEvent(window.window.windowHandle(), screen.get());
    };
    const auto onScreen = [&](ScriptureWordId id) {
        return text->mapTo(&window.window, text->wordRect(id)->center());
    };
    QScrollBar* bar = area->verticalScrollBar();
    const ScriptureWordId word = controller.words()[12].id;

    const QPoint start = onScreen(word);
    finger().press(0, start);
    EXPECT_TRUE(test::waitUntil([&] { return controller.hasSelection(); }));
    EXPECT_EQ(controller.start(), word);
    for (int step = 1; step <= 5; ++step) {
        finger().move(0, start + QPoint(0, 12 * step));
    }
    finger().release(0, start + QPoint(0, 60));
    EXPECT_EQ(controller.start(), word);
    EXPECT_GT(verseKeyOfWord(controller.end().value_or(0)), verseKeyOfWord(word));
    EXPECT_EQ(bar->value(), 0);

    controller.clear();
    finger().press(0, start);
    for (int step = 1; step <= 10; ++step) {
        finger().move(0, start - QPoint(0, 12 * step));
    }
    finger().release(0, start - QPoint(0, 120));
    EXPECT_TRUE(test::waitUntil([&] { return bar->value() > 0; }));
    EXPECT_FALSE(controller.hasSelection());
}

} // namespace
} // namespace orvel
