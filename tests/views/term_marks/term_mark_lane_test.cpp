#include "support/test_environment.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"
#include "views/term_marks/term_mark_row.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

namespace orvel {
namespace {

using Groups = QList<TermMarkGroup>;

QList<TakeTermMark> marksAt(const QList<qint64>& positions) {
    QList<TakeTermMark> marks;
    for (const qint64 position : positions) {
        marks.append({.termId = u"grace"_s, .positionMs = position, .sourceLabel = u" grace "_s});
    }
    return marks;
}

TEST(TermMarkGeometry, GroupsByDistanceToTheFirstOfAGroup) {
    EXPECT_EQ(termMarkGroups(marksAt({700, 0, 590, 300}), 100, 16), (Groups{{{1, 3}}, {{2, 0}}}));
    EXPECT_EQ(termMarkGroups(marksAt({0, 440}), 100, 16).size(), 2);
    EXPECT_EQ(termMarkGroups(marksAt({0, 439}), 100, 16).size(), 1);
    EXPECT_EQ(termMarkGroups(marksAt({0, 90'000}), 0, 16).size(), 1);
    EXPECT_TRUE(termMarkGroups(marksAt({0}), 100, -1).isEmpty());
}

TEST(TermMarkGeometry, FindsTheNearestGroupWithinReach) {
    const Groups groups{{{0}}, {{1}}, {{7}}, {}};
    const QList<double> xs{100, 140};
    EXPECT_EQ(nearestTermGroup(groups, xs, 78), groups[0]);
    EXPECT_EQ(nearestTermGroup(groups, xs, 120), groups[0]);
    EXPECT_EQ(nearestTermGroup(groups, xs, 121), groups[1]);
    EXPECT_FALSE(nearestTermGroup(groups, xs, 77.9));
    EXPECT_FALSE(nearestTermMarkIndex(xs, -1, 100));
}

TEST(TermMarkGeometry, HidesCaptionsThatWouldCollide) {
    using Shown = QList<bool>;
    EXPECT_EQ(termMarkWordVisibility({0, 200}, Qt::LeftToRight, {60, 0}, 18), (Shown{true, false}));
    // The first runs into the second's flag, and though hidden still hides the second's caption.
    EXPECT_EQ(termMarkWordVisibility({0, 40}, Qt::LeftToRight, {60, 20}, 18),
              (Shown{false, false}));
    EXPECT_EQ(termMarkWordVisibility({100, 140}, Qt::RightToLeft, {60, 30}, 18),
              (Shown{true, false}));
    // At the take's start the first caption goes after its flag, where it meets the second's.
    EXPECT_EQ(termMarkWordVisibility({10, 100}, Qt::RightToLeft, {60, 30}, 18),
              (Shown{true, false}));
    // Past its group's count, a caption reaches a flag that it would leave clear beside its own.
    EXPECT_EQ(termMarkWordVisibility({0, 90}, Qt::LeftToRight, {60, 0}, 18), (Shown{true, false}));
    EXPECT_EQ(termMarkWordVisibility({0, 90}, Qt::LeftToRight, {60, 0}, 18, {24, 0}),
              (Shown{false, false}));
}

TEST(TermMarkGeometry, PutsACaptionOnTheReadingSideWhileTheTakeLeavesRoom) {
    const struct {
        double flagLeft;
        Qt::LayoutDirection direction;
        double left;
    } cases[] = {{100, Qt::LeftToRight, 100 + 18 + termMarkTextGap},
                 {100, Qt::RightToLeft, 100 - termMarkTextGap - 60},
                 {40, Qt::RightToLeft, 40 + 18 + termMarkTextGap},
                 {0, Qt::RightToLeft, 18 + termMarkTextGap}};
    for (const auto& [flagLeft, direction, left] : cases) {
        EXPECT_EQ(termMarkCaptionLeft(flagLeft, 18, 60, direction), left) << flagLeft;
    }
}

TEST(TermMarkGeometry, KeepsFlagsAndCountsInView) {
    EXPECT_EQ(termMarkDrawnLeft(295, 300, 18), 282);
    EXPECT_TRUE(termMarkCountGoesLeft(282, 18, 7, 300, {}));
    const TermMarkScrollWindow window{.offset = 100, .viewportWidth = 200};
    EXPECT_TRUE(termMarkCountGoesLeft(281, 18, 7, 1000, window));
    EXPECT_FALSE(termMarkCountGoesLeft(301, 18, 7, 1000, window));
}

QImage pictureOf(QWidget& widget, int sliverWidth) {
    QImage picture(widget.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int left = 0; left < widget.width(); left += sliverWidth) {
        widget.render(&picture, QPoint(left, 0), QRegion(left, 0, sliverWidth, widget.height()));
    }
    return picture;
}

// A frame of playback repaints a sliver of the lane, which draws only what reaches into it: the
// slivers add up to the whole picture, stems, flags, captions and counts alike.
TEST(TermMarkRow, PaintsInSliversWhatItPaintsWhole) {
    test::TestWindow window;
    const TermMarkRowStyle styles[] = {{.flagSize = 18,
                                        .flagBottomInset = 14,
                                        .inactiveOpacity = 0.85,
                                        .stems = true,
                                        .grouped = false},
                                       {.flagSize = 18, .flagBottomInset = 15}};
    for (const TermMarkRowStyle& style : styles) {
        auto* row = new TermMarkRow(style);
        row->setFixedSize(600, 120);
        window.show(boxed(column({row})));
        // Stored out of their order on the track, as marks added later are.
        TermMarkLane lane{.marks = marksAt({1700, 0, 5980, 300, 2100, 1400, 4500}),
                          .width = 600,
                          .pixelsPerSecond = 100,
                          .activeIndex = 3};
        for (const TakeTermMark& mark : lane.marks) {
            lane.xs.append(static_cast<double>(mark.positionMs) / 10);
            lane.captions.append({.text = u"grace"_s});
        }
        row->setLane(lane);
        row->setScrollOffset(40);
        EXPECT_EQ(pictureOf(*row, 7), pictureOf(*row, row->width())) << style.grouped;
    }
}

/// The columns in which two pictures differ.
QSet<int> columnsApart(const QImage& one, const QImage& other) {
    QSet<int> columns;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                columns.insert(x);
            }
        }
    }
    return columns;
}

// The count of a group and the caption of its first mark both stand beside the flag: on the same
// side, the caption moves past the count, in either direction.
TEST(TermMarkRow, KeepsAGroupsCaptionClearOfItsCount) {
    test::TestWindow window;
    auto* row = new TermMarkRow({.flagSize = 18, .flagBottomInset = 15});
    row->setFixedSize(600, 48);
    window.show(boxed(column({row})));
    const auto picture = [&](qint64 positionMs, int marks, const QString& caption,
                             Qt::LayoutDirection direction) {
        TermMarkLane lane{.width = 600, .pixelsPerSecond = 100, .textDirection = direction};
        for (int mark = 0; mark < marks; ++mark) {
            lane.marks.append(marksAt({positionMs}));
            lane.xs.append(static_cast<double>(positionMs) / 10);
            lane.captions.append({.text = caption});
        }
        row->setLane(lane);
        return pictureOf(*row, row->width());
    };
    // The count stands after the flag, where a caption reads from left to right; and before it,
    // where a caption reads from right to left, once it would run out of the lane.
    const std::pair<qint64, Qt::LayoutDirection> cases[] = {{1000, Qt::LeftToRight},
                                                            {5900, Qt::RightToLeft}};
    for (const auto& [positionMs, direction] : cases) {
        const QImage bare = picture(positionMs, 1, {}, direction);
        const QImage counted = picture(positionMs, 2, {}, direction);
        const QImage captioned = picture(positionMs, 2, u"grace"_s, direction);
        const QSet<int> count = columnsApart(bare, counted);
        const QSet<int> caption = columnsApart(counted, captioned);
        ASSERT_FALSE(count.isEmpty());
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_FALSE(count.intersects(caption)) << direction;
    }
}

TEST(TermMarkFlagStrip, OpensMarksAndGroupsOfAScrolledTrack) {
    test::TestWindow window;
    auto* strip = new TermMarkFlagStrip;
    QList<TakeTermMark> opened;
    strip->setOnMarkTap([&](const TakeTermMark& mark) { opened = {mark}; });
    window.show(boxed(column({strip})));
    EXPECT_FALSE(strip->isVisible());

    strip->setMarks(marksAt({61'000, 61'200, 63'000}), 9000, 100);
    strip->setScrollOffset(6000);
    window.click(*strip, QPoint(110, 20));
    EXPECT_EQ(opened, marksAt({61'000}));

    strip->setOnGroupTap([&](const QList<TakeTermMark>& marks) { opened = marks; });
    window.click(*strip, QPoint(110, 20));
    EXPECT_EQ(opened, marksAt({61'000, 61'200}));
    window.click(*strip, QPoint(300, 20));
    EXPECT_EQ(opened, marksAt({63'000}));

    auto* hiddenMember = strip->findChild<QAbstractButton*>(u"term-flag-grace-61200"_s);
    ASSERT_TRUE(hiddenMember);
    EXPECT_EQ(hiddenMember->accessibleName(), u"grace 1:01"_s);
    hiddenMember->click();
    EXPECT_EQ(opened, marksAt({61'200}));
}

// A long take shows its flags at once and gives its marks their buttons a batch at a time: the
// keyboard reaches the end of the track before those buttons were due, and in the end every mark
// has its own.
TEST(TermMarkFlagStrip, GivesEveryMarkOfALongTakeItsButtonAndTheKeyboardTheEndAtOnce) {
    test::TestWindow window;
    auto* strip = new TermMarkFlagStrip;
    strip->setOnMarkTap([](const TakeTermMark&) {});
    window.show(boxed(column({strip})));
    constexpr int count = 3'000;
    QList<qint64> positions;
    for (int index = count - 1; index >= 0; --index) {
        positions.append(index * 500);
    }
    strip->setMarks(marksAt(positions), count * 50, 100);
    auto* first = strip->findChild<QAbstractButton*>(u"term-flag-grace-0"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->focusPolicy(), Qt::TabFocus);
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_End);
    const QString last = u"term-flag-grace-%1"_s.arg((count - 1) * 500);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), last);

    EXPECT_TRUE(
        test::waitUntil([&] { return strip->findChildren<QAbstractButton*>().size() == count; }));
    const auto* middle = strip->findChild<QAbstractButton*>(u"term-flag-grace-750000"_s);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->accessibleName(), u"grace 12:30"_s);
    EXPECT_NEAR(middle->geometry().center().x(), 750'000 / 10, 1);
    // Only the one that the keyboard left takes Tab.
    EXPECT_EQ(std::ranges::count_if(
                  strip->findChildren<QAbstractButton*>(),
                  [](const QWidget* button) { return button->focusPolicy() & Qt::TabFocus; }),
              1);
}

TEST(TermMarkFlagStrip, IsOneTabStopWhoseArrowsWalkTheFlagsAlongTheTrack) {
    test::TestWindow window;
    auto* before = new Button({.text = u"Before"_s});
    auto* strip = new TermMarkFlagStrip;
    auto* after = new Button({.text = u"After"_s});
    strip->setOnMarkTap([](const TakeTermMark&) {});
    window.show(boxed(column({before, strip, after})));
    // Stored out of their order on the track, and far enough apart to be flags of their own.
    strip->setMarks(marksAt({5000, 1000, 3000}), 9000, 100);
    window.settle();
    const auto focusedName = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    };
    before->setFocus(Qt::TabFocusReason);

    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), u"term-flag-grace-1000"_s);
    const std::pair<Qt::Key, QString> steps[] = {
        {Qt::Key_Right, u"term-flag-grace-3000"_s}, {Qt::Key_Right, u"term-flag-grace-5000"_s},
        {Qt::Key_Right, u"term-flag-grace-5000"_s}, {Qt::Key_Home, u"term-flag-grace-1000"_s},
        {Qt::Key_Left, u"term-flag-grace-1000"_s},  {Qt::Key_End, u"term-flag-grace-5000"_s},
        {Qt::Key_Left, u"term-flag-grace-3000"_s},
    };
    for (const auto& [key, name] : steps) {
        window.press(key);
        EXPECT_EQ(focusedName(), name) << key;
    }
    // Each flag is still a named button for a screen reader, which the arrows reach.
    EXPECT_EQ(test::readAccessibly(*strip).faults, QStringList());
    // Tab leaves the lane at once, and comes back to the flag that it left.
    window.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), u"term-flag-grace-3000"_s);
    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // Fewer marks leave the stop on one that is still there.
    strip->setMarks(marksAt({1000}), 9000, 100);
    window.settle();
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), u"term-flag-grace-1000"_s);
}

// A reader on the flag that it is at hears its name again whenever it is told anew: the lane
// places its flags again at every zoom, and must not tell one that still says the same.
TEST(TermMarkFlagStrip, TellsAReaderOnlyTheNamesThatChange) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    test::TestWindow window;
    auto* strip = new TermMarkFlagStrip;
    strip->setOnMarkTap([](const TakeTermMark&) {});
    window.show(boxed(column({strip})));
    strip->setMarks(marksAt({5000, 1000, 3000}), 9000, 100);
    window.settle();
    strip->findChild<QAbstractButton*>(u"term-flag-grace-1000"_s)->setFocus(Qt::TabFocusReason);
    const test::ToldChanges told;

    strip->setMarks(marksAt({5000, 1000, 3000}), 9500, 100);
    strip->setMarks(marksAt({5000, 1000, 3000}), 9900, 110);
    window.settle();
    EXPECT_EQ(told.names(), QStringList());

    strip->setMarks(marksAt({5000, 2000, 3000}), 9900, 110);
    window.settle();
    EXPECT_EQ(told.names(), QStringList{u"grace 0:02"_s});
}

} // namespace
} // namespace orvel
