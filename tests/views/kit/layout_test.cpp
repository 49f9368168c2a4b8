/*
 * Checks how the kit's layouts measure and place what they hold, how text blocks cut and size
 * their lines, and how scrolling containers answer Tab, touch and the pointer. Apart from the two
 * that measure bare text blocks and text heights, the tests build a TestWindow, show a small tree
 * in it, change its width, language, focus or scroll position, and then read geometry, focus, tap
 * counts or grabbed pixels. Layout, scrolling and hover may lag behind the change, so settle() or
 * waitUntil() has to come between a change and the reading that depends on it. Several tests first
 * assert their own premise, without which the later checks would pass for nothing.
 */
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/lazy_column.h"

#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace orvel {

namespace {

TEST(FlexLayout, TheLongTextGivesWayAndTheRowMirrors) {
    test::TestWindow w;
    w.resize(360, 560);
    auto* text = label(u"a rather long sentence "_s.repeated(6));
    auto* button = new Button({.text = u"Save"_s});
    auto* below = label(u"Below"_s);
    w.show(boxed(column({row({.padding = {20, 0, 0, 0}}, {text, button}), below})));

    // The button keeps the width it asks for, so whatever the row lacks is taken from the text,
    // which wraps.
    EXPECT_EQ(button->width(), button->sizeHint().width());
    EXPECT_EQ(text->x(), 20);
    EXPECT_GE(text->height(), 3 * type::bodyMedium.lineHeight());
    // The row is a layout and no widget, so both labels have their places in the same parent. With
    // no spacing in the column, the second label starts just where the wrapped text ends.
    EXPECT_EQ(below->y(), text->height());

    // Arabic turns the layout right to left. The places are read only after settle(), since the
    // old ones stand until the row is laid out again.
    w.localization.setLanguage(u"ar"_s);
    w.settle();
    // The padding of 20 now lies on the right: 360 - 20 = 340, and QRect::right() names the last
    // pixel inside, 339. The button moves to the left edge, which has no padding.
    EXPECT_EQ(text->geometry().right(), 339);
    EXPECT_EQ(button->x(), 0);
}

// Only the third of five rows changes its text, while the rows around it keep theirs. A height
// remembered for an old text or another width would show up as a wrong height, or as a gap or
// overlap before the fourth row.
TEST(FlexLayout, ARowThatChangesIsMeasuredAfreshAtEveryWidth) {
    test::TestWindow w;
    w.window.resize(1100, 760);
    const QString shortText = u"A short row"_s;
    const QString longText = u"a row that wraps onto more lines when it is narrow "_s.repeated(4);
    auto* scroller = new ScrollColumn({.padding = 16, .maxWidth = readingWidth});
    QList<QWidget*> rows;
    for (int index = 0; index < 5; ++index) {
        rows.append(label(index == 2 ? longText : shortText));
    }
    // Filled while hidden, as a sheet fills its rows before it shows.
    scroller->content().addAll(rows);
    w.show(scroller);
    // The list holds plain widgets, so this unchecked cast relies on row 2 having been made by
    // label().
    auto& changing = static_cast<Label&>(*rows[2]);
    // Both widths come up twice, so the second visit would reveal a height kept from the first.
    // The label to compare with is made anew each time and has no earlier text or width to
    // remember.
    const auto placedAtEveryWidth = [&](const QString& text) {
        for (const int windowWidth : {1100, 500, 1100, 500}) {
            w.window.resize(windowWidth, 760);
            w.settle();
            const Label fresh({.text = text});
            EXPECT_EQ(changing.height(), fresh.heightForWidth(changing.width())) << windowWidth;
            // QRect::bottom() is the last pixel inside, so one more is the first free one, where
            // the next row has to start.
            EXPECT_EQ(rows[3]->y(), changing.geometry().bottom() + 1) << windowWidth;
        }
    };
    placedAtEveryWidth(longText);
    changing.setText(shortText);
    placedAtEveryWidth(shortText);
    changing.setText(longText + longText);
    placedAtEveryWidth(longText + longText);
}

TEST(FlexLayout, ATextAsLongOnOneLineThatWrapsOtherwiseIsMeasuredAfresh) {
    test::TestWindow w;
    // As long as each other on one line, but not as high where they wrap.
    const QString before = u"xxxxxxxx xxxxxxxx "_s.repeated(3).trimmed();
    // Both texts have 48 letters and 5 spaces, but the first breaks into words of 8 and 8, the
    // second into words of 14 and 2.
    const QString after = u"xxxxxxxxxxxxxx xx "_s.repeated(3).trimmed();
    auto* changing = label(before);
    auto* below = label(u"Below"_s);
    // Narrow enough, in the narrowest window, for them to wrap otherwise.
    w.show(boxed(column({.padding = {0, 0, 170, 0}}, {changing, below})));
    const Label fresh({.text = after});
    // Equal size hints are the point of the test: a layout that looked only at the hint could not
    // tell that the text had changed.
    ASSERT_EQ(fresh.sizeHint(), changing->sizeHint());
    // The padding of 170 leaves the labels 190 in a window of 360, where they wrap, and 400 in one
    // of 570, where they stand on one line.
    const auto settleAt = [&](int width) {
        w.window.resize(width, 760);
        w.settle();
    };
    settleAt(360);
    const int narrow = changing->width();
    // If both texts wrapped to the same height, a stale height would look right and the checks
    // below would prove nothing.
    ASSERT_NE(changing->height(), fresh.heightForWidth(narrow));
    // Measured at the narrow width while it stands on one line, as a column is at the width that
    // its scroller would like, and changed there: what its column reads of it is its new height.
    settleAt(570);
    ASSERT_GE(changing->width(), changing->sizeHint().width());
    // This is the item through which the column reads the label's height. The label was added
    // first, so it is item 0.
    QLayoutItem& item = *changing->parentWidget()->layout()->itemAt(0);
    // Asking before the text changes also gives the item the chance to remember the old text's
    // height for this width, which is what must not outlive setText().
    ASSERT_EQ(item.heightForWidth(narrow), changing->heightForWidth(narrow));
    // At this width the label is one line high before and after, so neither its height nor its
    // hint gives the change away.
    changing->setText(after);
    EXPECT_EQ(item.heightForWidth(narrow), fresh.heightForWidth(narrow));
    // Goes back to the narrow width to see that the real layout, and not just the item's answer,
    // uses the new height.
    settleAt(360);
    EXPECT_EQ(changing->height(), fresh.heightForWidth(narrow));
    EXPECT_EQ(below->y(), changing->geometry().bottom() + 1);
}

// The samples cover breaks between words, inside a word, in right-to-left text, in Chinese without
// spaces and at forced line ends. A width of 60 is too little for any of them to fit in two lines,
// and the limit of 61 leaves one pixel for rounding.
TEST(TextBlock, NeverOutgrowsItsLinesAndFitsItsOwnWidth) {
    for (const QString& text :
         {u"Several short words in a row, and more"_s, u"Unbreakable"_s.repeated(9),
          u"نص عربي طويل لا يتسع في سطر واحد أبدا"_s, u"很长的中文句子没有空格但是需要换行显示"_s,
          u"one\ntwo\nthree"_s}) {
        const TextBlock cut({{text, type::bodyMedium}}, 60, {.maxLines = 2}, Qt::LeftToRight);
        EXPECT_TRUE(cut.isElided()) << text.toStdString();
        EXPECT_LE(cut.size().width(), 61);
        EXPECT_EQ(cut.size().height(), 2 * type::bodyMedium.lineHeight());
        // The measured width has to be enough for the text itself: were it rounded down, a label
        // given just its natural width would cut its own text.
        EXPECT_FALSE(TextBlock({{text, type::bodyMedium}}, textWidth(text, type::bodyMedium), {},
                               Qt::LeftToRight)
                         .isElided());
    }
}

// The height measured from a text's width is the one that laying it out gives, whether its width
// settles the count of its lines or not.
TEST(TextBlock, ARowsTextIsAsHighAsItsLinesLaidOut) {
    // Many of these have a width far out of step with their count of characters: U+200B takes no
    // width at all, U+2E3B is a single character three ems wide, and an emoji takes two UTF-16
    // units. The rest mix scripts, directions and forced line ends.
    const QString texts[] = {u"Grace"_s,
                             u"A word that takes a line or two"_s,
                             u"Unbreakable"_s.repeated(150),
                             u"word "_s.repeated(300),
                             u"نص عربي طويل لا يتسع في سطر واحد أبدا "_s.repeated(40),
                             u"很长的中文句子没有空格但是需要换行显示"_s.repeated(30),
                             u"i"_s.repeated(400),
                             QString(600, QChar(0x200B)) + u"narrow"_s,
                             u"ພາສາລາວບໍ່ມີຍະຫວ່າງລະຫວ່າງຄຳ"_s.repeated(20),
                             u"ພະເຍຊູ"_s,
                             u"ईश्वर"_s,
                             u"😀😀😀😀😀"_s,
                             u"\uFDFD\uFDFD"_s,
                             u"\u2E3B\u2E3B\u2E3B"_s,
                             u"ישוע يَسُوع Jesus"_s,
                             u"हिन्दी में लिखा गया एक लंबा वाक्य "_s.repeated(25),
                             u"Jésus ישוע יֵשׁוּעַ يَسُوع Jesus "_s.repeated(20),
                             u"one\ntwo\nthree"_s};
    // 18 texts at 3 widths, 3 line limits and 2 styles make 324 comparisons. The message gives the
    // start of the text, the width and the limit, as the heights alone would not tell which one
    // failed.
    for (const QString& text : texts) {
        for (const int width : {80, 300, 760}) {
            for (const int lines : {1, 2, 3}) {
                for (const TextStyle& style : {type::bodyLarge.italic(), type::bodyMedium}) {
                    EXPECT_EQ(rowTextHeight(text, style, width, lines),
                              textHeight(text, style, width, lines))
                        << text.left(20).toStdString() << " at " << width << " in " << lines;
                }
            }
        }
    }
}

TEST(TextBlock, LaysOutOnlyWhatItsLinesCanShowOfAVeryLongText) {
    // A label or title that a hostile import made two million characters long.
    const QString text = u"word "_s.repeated(400'000);
    // Started after the long text is built, so the limit at the end covers the cut block and both
    // width measurements together, but not the making of that text.
    QElapsedTimer took;
    took.start();
    const TextBlock cut({{text, type::bodyMedium}}, 300, {.maxLines = 2}, Qt::LeftToRight);
    EXPECT_TRUE(cut.isElided());
    EXPECT_LE(cut.size().width(), 301);
    EXPECT_EQ(cut.size().height(), 2 * type::bodyMedium.lineHeight());
    // As a label's natural size measures it.
    EXPECT_GT(textWidth(text, type::bodyMedium), 4000);
    // A word too long for any line after a short one does not make the line the short one's.
    EXPECT_GT(textWidth(u"River "_s + QString(200'000, u'w'), type::bodyMedium), 4000);
    // Laying out all of it took seconds.
    EXPECT_LT(took.elapsed(), 250);
}

// The controls stand in the order in which they should leave: the one marked leavesFirst, then the
// other Secondary one. The Overflowable one stays longer than both, and keep holds a Secondary one
// in the row.
TEST(AdaptiveControlRow, ShedsByPriorityAndItsControlsWorkFromTheSheet) {
    test::TestWindow w;
    int taps = 0;
    // The tooltip is the name by which the test finds a control later, in the row or in the sheet.
    // All of them count into the same taps.
    const auto control = [&taps](const QString& name) {
        return new IconButton(
            {.icon = Icon::Mic, .tooltip = name, .size = 100, .onTap = [&taps] { ++taps; }});
    };
    const QList<AdaptiveControl> controls{
        {.view = control(u"first"_s), .priority = ControlPriority::Secondary, .leavesFirst = true},
        {.view = control(u"second"_s), .priority = ControlPriority::Secondary},
        {.view = control(u"third"_s), .priority = ControlPriority::Overflowable},
        {.view = control(u"kept"_s), .priority = ControlPriority::Secondary, .keep = true},
        {.view = control(u"primary"_s)}};
    auto& controlRow = w.show(new AdaptiveControlRow({.spacing = 0}, controls));

    // A count of 2 means that controls 0 and 1 are in the sheet and 2 to 4 in the row. The step to
    // 600 and back to 360 checks that they return to the row and can leave it again.
    for (const auto& [width, shed] : {std::pair(480, 0), {460, 1}, {360, 2}, {600, 0}, {360, 2}}) {
        w.resize(width, 560);
        for (int index = 0; index < controls.size(); ++index) {
            EXPECT_EQ(controlRow.isOverflowed(controls[index].view), index < shed)
                << width << ' ' << index;
        }
    }
    // The last width was 360, so "second" can be reached only through the sheet. Its own handler
    // must still run there, once, and the tap must close the sheet.
    w.click(w.l10n().moreActions());
    w.click(u"second"_s);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(w.ui().pages.isAtHome());

    // Hiding two of the controls makes room without any change of the window's width: the other
    // three take 300 of 360, so "first" must come back into the row by itself.
    controls[3].view->hide();
    controls[4].view->hide();
    EXPECT_TRUE(w.waitFor(u"first"_s));
}

// What the row moves into the sheet is the group, a plain widget, while the tap lands on a button
// inside it. The sheet has to notice taps on descendants too, not only on the controls it was
// given.
TEST(AdaptiveControlRow, AControlOfAGroupInTheSheetClosesIt) {
    test::TestWindow w;
    int taps = 0;
    const auto member = [&taps](const QString& name) {
        return new IconButton({.icon = Icon::Mic, .tooltip = name, .onTap = [&taps] { ++taps; }});
    };
    auto* group = new QWidget;
    group->setLayout(row({member(u"speed"_s), member(u"text"_s)}));
    group->setMinimumWidth(300);
    w.show(new AdaptiveControlRow({}, {{.view = new IconButton({.icon = Icon::Mic, .size = 100})},
                                       {.view = group, .priority = ControlPriority::Secondary}}));
    // The group needs 300 and the button beside it 100, so at a width of 300 the group has to go
    // into the sheet.
    w.resize(300, 560);
    w.click(w.l10n().moreActions());
    w.click(u"text"_s);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(test::waitUntil([&] { return w.ui().pages.isAtHome(); }));
}

// The sheet is left open on purpose: the test ends with a control of the row shown in it, and the
// window has to be torn down in that state. Closing the sheet first would empty the test of its
// meaning.
TEST(AdaptiveControlRow, GoesWithTheWindowWhileItsSheetIsOpen) {
    test::TestWindow w;
    w.show(new AdaptiveControlRow(
        {}, {{.view = new IconButton({.icon = Icon::Mic, .tooltip = u"wide"_s, .size = 400}),
              .priority = ControlPriority::Secondary},
             {.view = new IconButton({.icon = Icon::Mic, .size = 100})}}));
    w.resize(300, 560);
    w.click(w.l10n().moreActions());
    EXPECT_TRUE(w.shows(u"wide"_s));
}

// A player's controls close and hand the keyboard back to the play button in the row above,
// which the row shows only once it has placed it again.
TEST(AdaptiveControlRow, AControlItShowsInPlaceOfOneThatHadTheKeyboardTakesIt) {
    test::TestWindow w;
    auto* play = new IconButton({.icon = Icon::PlayArrow, .tooltip = u"play"_s});
    auto* forward = new IconButton({.icon = Icon::Forward5, .tooltip = u"forward"_s});
    // Qt passes the focus of a widget that hides to the next one in the Tab order, which is this
    // button. It is here so that the last check can tell a real handover from that fallback.
    auto* next = new IconButton({.icon = Icon::Mic, .tooltip = u"record"_s});
    play->hide();
    w.show(boxed(column({new AdaptiveControlRow({}, {{.view = play}}), forward, next})));
    forward->setFocus(Qt::TabFocusReason);

    // The change runs inside the call, so the focus is still on "forward" when it starts. The pair
    // says who takes over from whom.
    handFocusOn(
        [&] {
            forward->hide();
            play->show();
        },
        {{forward, play}});
    w.settle();
    EXPECT_EQ(QApplication::focusWidget(), play);
}

// A badge that marks the title stays beside it when the title takes a line above the controls.
TEST(AdaptiveControlRow, ABadgeGoesWithItsTitleOntoALineOfItsOwn) {
    test::TestWindow w;
    auto* badge = new QWidget;
    badge->setFixedSize(34, 34);
    auto* title = new Label({.text = u"Check this back translation with care"_s, .maxLines = 2});
    auto* first = new IconButton({.icon = Icon::Mic});
    auto* second = new IconButton({.icon = Icon::Mic});
    // Badge and title are separate controls of the row, tied only by withTitle. The two buttons
    // have no such tie and stay on a line together.
    w.show(boxed(column({new AdaptiveControlRow({.titleMayWrap = true},
                                                {{.view = badge, .withTitle = true},
                                                 {.view = title, .flexible = true, .gapBefore = 8},
                                                 {.view = first},
                                                 {.view = second}})})));
    // Places are compared in the window's coordinates, so the checks hold whichever parent a
    // control has.
    const auto top = [](const QWidget* view) { return view->mapTo(view->window(), QPoint()).y(); };
    const auto middle = [&top](const QWidget* view) { return top(view) + view->height() / 2; };
    // The second 800 checks that the row goes back to a single line after it has been split.
    for (const auto& [width, ownLine] : {std::pair(800, false), {240, true}, {800, false}}) {
        SCOPED_TRACE(width);
        w.resize(width, 560);
        w.settle();
        EXPECT_TRUE(badge->isVisible() && title->isVisible());
        EXPECT_EQ(middle(first), middle(second));
        // The badge and the title may differ in height, so halving and centring can put their
        // middles a pixel or so apart.
        EXPECT_NEAR(middle(badge), middle(title), 2) << "the badge stands beside its title";
        if (ownLine) {
            EXPECT_GE(top(first), top(title) + title->height()) << "the controls come below";
        } else {
            EXPECT_NEAR(middle(first), middle(title), 2);
        }
    }
}

TEST(FadingChipRow, ScrollsToItsChipsAndTheyTakeTaps) {
    test::TestWindow w;
    auto* chips = new FadingChipRow;
    int tapped = -1;
    for (int index = 0; index < 40; ++index) {
        // The index is copied into each handler, while tapped is shared, so it tells which chip
        // was tapped last.
        chips->content().add<Chip>(
            {.text = QString::number(index), .onTap = [&tapped, index] { tapped = index; }});
    }
    w.show(boxed(column({chips})));
    // Forty chips are far wider than the window, so the last one has to be scrolled into view
    // before it can take the tap.
    w.click(u"39"_s);
    EXPECT_EQ(tapped, 39);
    const int atEnd = chips->horizontalScrollBar()->value();

    // Dragging 200 to the right pulls the content along and lowers the scroll value. Only a change
    // of more than 100 is asked for, as part of a drag may go into recognising it. It starts on
    // chip 30, so a drag taken for a tap would change tapped from 39 to 30.
    w.drag(w.find(u"30"_s), {10, 10}, {210, 10});
    EXPECT_TRUE(
        test::waitUntil([&] { return chips->horizontalScrollBar()->value() < atEnd - 100; }));
    EXPECT_EQ(tapped, 39) << "a drag is no tap";
}

// With gaps of 8 the chips start at 0, 120, 240 and 360. A viewport of 360 therefore ends just
// where the fourth begins, and no cut chip hints that there is more.
TEST(FadingChipRow, ANarrowRowFadesTheChipBeforeAnEdgeThatFallsBetweenChips) {
    test::TestWindow w;
    w.resize(360, 560);
    constexpr int chipWidth = 112;
    auto* chips = new FadingChipRow;
    for (int index = 0; index < 5; ++index) {
        auto* chip = new Surface({.color = colors::primary});
        chip->setFixedSize(chipWidth, 32);
        chips->content().add(chip);
    }
    w.show(boxed(column({chips})));
    ASSERT_EQ(chips->viewport()->width(), 3 * chipWidth + 3 * 8) << "the edge is in a gap";

    const QImage picture = w.window.grab().toImage();
    const auto colorAt = [&](int fromEnd) {
        return picture.pixelColor(chips->viewport()->mapTo(&w.window, QPoint(360 - fromEnd, 16)));
    };
    // 150 from the end is x = 210, inside the second chip (120 to 231), which keeps its full
    // colour. 40 from the end is x = 320, inside the third (240 to 351), which has to be faded.
    EXPECT_EQ(colorAt(150), colors::primary);
    EXPECT_NE(colorAt(40), colors::primary) << "the last whole chip looks as if it were the end";
}

// A chip that Tab reaches is shown whole, not under the fade that says there is more.
TEST(FadingChipRow, AChipReachedByTabStandsClearOfTheFade) {
    // Twelve chips of 48 with gaps of 8 take 664, well over 360, so Tab has to scroll on the way.
    // Right to left, the row starts at the other side and the fades change places.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        test::TestWindow w;
        w.window.setLayoutDirection(direction);
        w.resize(360, 560);
        auto* chips = new FadingChipRow;
        QList<QWidget*> stops;
        for (int index = 0; index < 12; ++index) {
            auto* chip = new Surface({.color = colors::primary});
            chip->setFixedSize(48, 32);
            chip->setFocusPolicy(Qt::TabFocus);
            chips->content().add(chip);
            stops.append(chip);
        }
        w.show(boxed(column({chips})));
        stops.front()->setFocus(Qt::TabFocusReason);
        for (int index = 1; index < stops.size(); ++index) {
            w.press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), stops[index]);
            // The scroll that Tab sets off has to be over before the picture is taken, or the chip
            // may still be under the fade.
            w.settle();
            const QImage picture = w.window.grab().toImage();
            // Both ends of the chip, a little inside it.
            const QRect chip(stops[index]->mapTo(&w.window, QPoint()), stops[index]->size());
            for (const int x : {chip.left() + 2, chip.right() - 2}) {
                EXPECT_EQ(picture.pixelColor(x, chip.center().y()), colors::primary)
                    << "chip " << index << (direction == Qt::RightToLeft ? " right to left" : "");
            }
        }
    }
}

// Rows made as they come into view: the column is as tall before as after, so nothing jumps.
TEST(LazyColumn, MakesTheRowsThatComeIntoViewInPlacesOfTheirOwnHeight) {
    // A hundred rows of 40 with 99 gaps of 4 make 4396, the height the column must have from the
    // start, with most of its rows not made.
    test::TestWindow w;
    w.resize(360, 560);
    constexpr int rowHeight = 40;
    constexpr int spacing = 4;
    auto* lazy = new LazyColumn(
        100,
        [](qsizetype index) -> QWidget* {
            auto* row = label(u"Row %1"_s.arg(index));
            row->setFixedHeight(rowHeight);
            return row;
        },
        spacing);
    auto* scroller = new ScrollColumn({}, {lazy});
    w.show(scroller);
    const int height = 100 * rowHeight + 99 * spacing;
    EXPECT_EQ(lazy->height(), height);
    // Row 31 is made and row 32 is not, so a group ends between them. The window shows only about
    // 13 rows of 44, so the whole first group is made as soon as part of it is in view.
    EXPECT_TRUE(lazy->rowAt(31) && !lazy->rowAt(32) && !lazy->rowAt(99));
    // Jumps to the end without passing the middle, so the groups in between do not come into view
    // and must stay unmade.
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    ASSERT_TRUE(test::waitUntil([&] { return lazy->rowAt(99) != nullptr; }));
    w.settle();
    EXPECT_EQ(lazy->height(), height);
    // The last row ends where the column ends: 4396 - 40 = 4356, which is also 99 steps of 44.
    EXPECT_EQ(lazy->rowAt(99)->mapTo(lazy, QPoint()).y(), height - rowHeight);
    EXPECT_FALSE(lazy->rowAt(32)) << "a group that never showed";
}

// Rows that take no focus leave nothing for Tab to stop at, made or not.
TEST(LazyColumn, LetsTabPassRowsThatTakeNoFocus) {
    test::TestWindow w;
    w.resize(360, 560);
    auto* before = new Button({.text = u"Before"_s});
    auto* after = new Button({.text = u"After"_s});
    auto* lazy = new LazyColumn(100, [](qsizetype index) { return label(u"Row %1"_s.arg(index)); });
    w.show(new ScrollColumn({}, {before, lazy, after}));
    before->setFocus();
    w.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Going back, Tab comes to the column from its last row, so it must let the focus pass from
    // that end too.
    w.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// The places of groups not made yet keep their room and take Tab, but say nothing: a reader that
// walks the column meets the rows that are made, and no blank items between them.
TEST(LazyColumn, LeavesWhatIsNotMadeYetOutOfWhatAReaderWalks) {
    test::TestWindow w;
    w.resize(360, 560);
    auto* lazy = new LazyColumn(
        100, [](qsizetype index) { return new Button({.text = u"Row %1"_s.arg(index)}); });
    auto* scroller = new ScrollColumn({}, {lazy});
    w.show(scroller);
    // The walk below means something only while some rows are made and others are not.
    ASSERT_TRUE(lazy->rowAt(0) && !lazy->rowAt(40));
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // faults.
    EXPECT_EQ(test::readAccessibly(*scroller).faults, QStringList());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    ASSERT_TRUE(test::waitUntil([&] { return lazy->rowAt(99) != nullptr; }));
    w.settle();
    const test::AccessibleReading reading = test::readAccessibly(*scroller);
    EXPECT_EQ(reading.faults, QStringList());
    // No faults would also be found if the new rows were left out altogether, so the last row has
    // to be among what a reader can reach.
    EXPECT_TRUE(reading.reachable.contains(lazy->rowAt(99)));
}

TEST(ScrollColumn, ScrollsUnderAFingerWithoutTapping) {
    test::TestWindow w;
    auto* scroller = new ScrollColumn;
    int taps = 0;
    for (int index = 0; index < 60; ++index) {
        scroller->content().add<Button>({.fullWidth = true, .onTap = [&taps] { ++taps; }});
    }
    w.show(scroller);
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    // A touch sequence sends its events when it is destroyed, here at the end of each statement,
    // so every call of finger() delivers a step of its own.
    const auto finger = [&] { return QTest::touchEvent(w.window.windowHandle(), screen.get()); };

    // A plain touch has to count as a tap first. Without that, an unchanged count after the drag
    // could mean that touch does not reach the buttons at all.
    finger().press(0, {100, 500});
    finger().release(0, {100, 500});
    EXPECT_EQ(taps, 1);

    // The finger goes up by 300 in steps of 20. At least 200 of that must become scrolling, which
    // leaves room for the distance needed to recognise a drag.
    finger().press(0, {100, 700});
    for (int y = 680; y >= 400; y -= 20) {
        finger().move(0, {100, y});
    }
    finger().release(0, {100, 400});
    EXPECT_TRUE(test::waitUntil([&] { return scroller->verticalScrollBar()->value() >= 200; }));
    EXPECT_EQ(taps, 1);
}

TEST(Surface, AFadedRowShowsTheRingOfTheKeyboardWhole) {
    test::TestWindow w;
    w.resize(360, 200);
    auto* before = new Button({.text = u"Before"_s});
    auto* restore = new Button({.text = u"Restore"_s});
    auto* gone = new Surface({}, row({}, {restore}));
    setFaded(*gone, 0.45);
    w.show(new ScrollColumn({.padding = 16}, {before, gone}));
    // The left end of a round button, where its ring runs.
    const auto shadeOfEdge = [&] {
        const QImage picture = w.window.grab().toImage();
        const QPoint edge = restore->mapTo(&w.window, QPoint(1, restore->height() / 2));
        // The place is in logical pixels but the picture in device pixels, hence the factor. qGray
        // runs from 0 for black to 255 for white.
        return qGray(picture.pixel(edge * picture.devicePixelRatio()));
    };
    // Taken before anything has the focus, as the shade to which the edge must return once the
    // ring is gone.
    const int faded = shadeOfEdge();

    before->setFocus();
    w.press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), restore);
    // Black at an opacity of 0.45 over white comes to about 140, so a shade under 60 means that
    // the ring is not faded along with its row.
    EXPECT_TRUE(test::waitUntil([&] { return shadeOfEdge() < 60; })) << shadeOfEdge();

    w.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(test::waitUntil([&] { return shadeOfEdge() == faded; })) << shadeOfEdge();
}

TEST(ScrollColumn, TabToTheFirstOrLastControlShowsTheWordsBeyondIt) {
    test::TestWindow w;
    w.resize(360, 560);
    auto* scroller = new ScrollColumn;
    // Words that take no focus, as a heading and a closing note.
    const auto note = [scroller](int height) {
        auto* words = new QWidget;
        words->setFixedHeight(height);
        scroller->content().add(words);
    };
    note(120);
    QList<Button*> buttons;
    for (int index = 0; index < 20; ++index) {
        buttons.append(scroller->content().add<Button>({.text = QString::number(index)}));
    }
    note(160);
    w.show(scroller);
    const QScrollBar& bar = *scroller->verticalScrollBar();
    // If everything fitted, 0 would be both the start and the end of the bar, and both checks
    // below would pass without any scrolling.
    ASSERT_GT(bar.maximum(), 0);

    // Tab from the last button wraps round to the first. Scrolling just far enough to show that
    // button would leave the 120 of words above it out of sight; the value must be 0.
    buttons.back()->setFocus();
    w.press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons.front());
    EXPECT_EQ(bar.value(), 0);

    // The same at the other end: Shift+Tab wraps back to the last button, and the 160 of words
    // below it must show as well.
    w.press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), buttons.back());
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST(ScrollColumn, TheHoverFollowsTheRowsUnderAStillPointer) {
    test::TestWindow w;
    auto* scroller = new ScrollColumn;
    QList<Button*> rows;
    for (int index = 0; index < 60; ++index) {
        rows.append(scroller->content().add<Button>({.text = QString::number(index)}));
    }
    w.show(scroller);
    const Button& first = *rows[1];
    // Moves the real pointer, since the later checks depend on where the system says it is. The
    // wait makes sure that the row is hovered before the rows move.
    QCursor::setPos(first.mapToGlobal(first.rect().center()));
    ASSERT_TRUE(test::waitUntil([&] { return first.underMouse(); }));

    // As a wheel does: the rows move and the pointer stays.
    scroller->verticalScrollBar()->setValue(5 * first.height());
    // The row now under the pointer is found by its place on the screen, because underMouse() is
    // the very thing being tested.
    const auto under = std::ranges::find_if(rows, [](const Button* row) {
        return QRect(row->mapToGlobal(QPoint()), row->size()).contains(QCursor::pos());
    });
    // Has to hold before the iterator is read: it would be the end of the list if the pointer were
    // over no row.
    ASSERT_NE(under, rows.end());
    EXPECT_NE(*under, &first);
    // Both halves matter: the new row must take the hover and the old one must lose it, though the
    // pointer itself has not moved.
    EXPECT_TRUE(test::waitUntil([&] { return (*under)->underMouse() && !first.underMouse(); }));
}

} // namespace

} // namespace orvel
