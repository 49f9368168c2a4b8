// Text that can be selected but not typed: how it shows, copies and reads aloud, and the menu that
// it and a field open.

#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace orvel {

namespace {

// The region is handed over as two callbacks, one for its text and one for its direction, so the
// shared check can change both while the region stays in the same window.
TEST(OrvelSelectableRegion, ShowsItsWholeTextThroughChangesOfTextWidthAndDirection) {
    test::TestWindow w;
    auto* region = new OrvelSelectableRegion;
    QWidget& host = w.show(boxed(column({.align = Align::Start}, {region})));
    test::expectShownWholeThroughChanges(
        w, host, *region,
        {.setText = [region](const QString& text) { region->setText(text); },
         .setDirection = [region](Qt::LayoutDirection way) { region->setTextDirection(way); }});
}

// A run of letters without a space, as a pasted blob of data may be, is measured and shown without
// holding the window for the length of the run on every line, as it comes or as it replaces a
// text; a long text of words that takes its place wraps whole words again.
TEST(OrvelSelectableRegion, ShowsARunOfLettersWithoutASpaceWithoutHoldingTheWindow) {
    const QString blob = u"Data: "_s + QString(200'000, u'W');
    // The first round starts with the run itself and sets the same text again; the second starts
    // with a short text that the run replaces.
    for (const bool replaces : {false, true}) {
        test::TestWindow w;
        w.window.resize(360, 600);
        // Started before the region is made, so the limit covers measuring in the constructor,
        // showing, setting the text and settling together.
        const test::ThreadClock took;
        auto* region = new OrvelSelectableRegion({.text = replaces ? u"Short"_s : blob});
        w.show(boxed(column({.align = Align::Start}, {region})));
        region->setText(blob);
        w.settle();
        EXPECT_LT(took.elapsed(), 1000) << replaces;
        // More than a hundred lines' height shows that the run really was broken across the width,
        // and not left on one long line, which would be quick to lay out too.
        EXPECT_GT(region->heightForWidth(region->width()), 100 * type::bodyLarge.lineHeight());

        region->setText(u"In the beginning was the word. "_s.repeated(400));
        w.settle();
        const QTextBlock block = region->document()->firstBlock();
        const QTextLayout& layout = *block.layout();
        ASSERT_GT(layout.lineCount(), 2) << replaces;
        // The character before each line's start must be a space, so no line begins inside a word.
        // The first line has nothing before it, hence the start at 1, and the assertion above
        // makes sure that there are breaks to look at.
        for (int line = 1; line < layout.lineCount(); ++line) {
            ASSERT_EQ(block.text()[layout.lineAt(line).textStart() - 1], u' ') << line;
        }
    }
}

// Each emoji takes two UTF-16 units, and the leading x puts every pair at an odd offset, so an
// even limit falls inside a pair. The expected copy is 1 + 2 × 119 = 239 units long; a 240th would
// be half of the next emoji.
TEST(OrvelSelectableRegion, CapsACopyWithoutSplittingACharacter) {
    test::TestWindow w;
    auto& region = w.show(
        new OrvelSelectableRegion({.text = u"x"_s + u"😀"_s.repeated(200), .capsCopies = true}));
    region.selectAll();
    region.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"x"_s + u"😀"_s.repeated(119));
}

TEST(OrvelSelectableRegion, AReaderReadsItByWordAndLaidOutLineAndSelectsButCannotType) {
    const QString text = u"Repent and believe the good news of the kingdom.\nThe time has come."_s;
    auto* region = new OrvelSelectableRegion({.text = text});
    // Narrow enough to wrap the first paragraph, so that the line boundaries below come from the
    // layout and not just from the newline.
    region->setFixedWidth(120);
    test::TestWindow w;
    w.show(boxed(column({.align = Align::Start}, {region})));
    QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(region);
    QAccessibleTextInterface* reading = node.textInterface();
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(node.editableTextInterface(), nullptr);
    EXPECT_EQ(reading->characterCount(), text.size());

    int start = 0;
    int end = 0;
    EXPECT_EQ(reading->textAtOffset(8, QAccessible::WordBoundary, &start, &end).trimmed(),
              u"and"_s);
    // Offset 13 lies inside "believe", which spans 11 to 18 with the end exclusive; the reader
    // gets the whole word from any place within it.
    EXPECT_EQ(reading->textAtOffset(13, QAccessible::WordBoundary, &start, &end), u"believe"_s);
    EXPECT_EQ(std::pair(start, end), std::pair(11, 18));

    // Line by line, as the narrow region broke the text, and each line on a line of its own.
    const auto [lines, tops] = test::readByLine(*reading);
    // Joining without a separator must give the text back, so the lines neither overlap nor drop a
    // space or the newline between them.
    EXPECT_EQ(lines.join(QString()), text);
    EXPECT_GT(lines.size(), 3) << lines.join(u'|').toStdString();
    // Sorted with no equal neighbours means strictly increasing: each line read lies below the one
    // before it.
    EXPECT_TRUE(std::ranges::is_sorted(tops) && std::ranges::adjacent_find(tops) == tops.end());
    EXPECT_TRUE(std::ranges::any_of(lines, [](const QString& line) {
        return line.startsWith(u"The time"_s);
    })) << "a paragraph begins a line";
    const QString second = reading->textAfterOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(second, lines.value(1));
    // The call before left the second line's beginning in start, so asking for the line before
    // that offset must lead back to the first.
    EXPECT_EQ(reading->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
              lines.value(0));

    const int believe = static_cast<int>(text.indexOf(u"believe"_s));
    // A round trip through the screen: the middle of the rectangle of the "l", at offset 13, must
    // map back to 13.
    EXPECT_EQ(reading->offsetAtPoint(reading->characterRect(believe + 2).center()), believe + 2);
    reading->setSelection(0, believe, believe + 7);
    // The selection made through the accessibility interface is the region's own cursor selection,
    // the one that a copy would take.
    EXPECT_EQ(region->textCursor().selectedText(), u"believe"_s);
    EXPECT_EQ(reading->selectionCount(), 1);
    reading->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(believe, believe + 7));
    reading->removeSelection(0);
    EXPECT_EQ(reading->selectionCount(), 0);
    EXPECT_EQ(region->toPlainText(), text);
}

TEST(KitText, ItsOwnMenuIsNamedAsAReaderCallsTheTextOrFieldItWasOpenedOn) {
    test::TestWindow w;
    auto* region = new OrvelSelectableRegion({.text = u"River"_s});
    auto* field = new TextField({.label = u"Your name"_s});
    auto* secret = new TextField({.label = u"Passphrase"_s, .obscured = true});
    w.show(boxed(column({region, field, secret})));
    field->setText(u"Bola"_s);
    secret->setText(u"hunter2"_s);
    // The region has no label and goes by its text. The fields go by their labels even though they
    // hold text, so what is typed into the obscured one does not turn up in the menu's name.
    const std::pair<QWidget*, QString> cases[] = {
        {region, u"River"_s}, {field, u"Your name"_s}, {secret, u"Passphrase"_s}};
    for (const auto& [text, name] : cases) {
        w.rightClick(*text);
        ASSERT_TRUE(w.waitFor(w.l10n().selectAll())) << name.toStdString();
        QAccessibleInterface& menu =
            *QAccessible::queryAccessibleInterface(w.window.layers().top());
        EXPECT_EQ(menu.role(), QAccessible::PopupMenu);
        EXPECT_EQ(menu.text(QAccessible::Name), name);
        w.goBack();
        // The menu must be gone before the next round, or the wait for its entry would succeed on
        // the old menu and the top layer might still be that one.
        ASSERT_TRUE(w.waitForGone(w.l10n().selectAll()));
    }
}

} // namespace

} // namespace orvel
