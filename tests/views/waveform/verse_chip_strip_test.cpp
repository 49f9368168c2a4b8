/*
 * Drives a VerseChipStrip in a test window and compares the intents it signals with the state it
 * was given. The strip changes nothing by itself: a tap is only reported, and a selection, marker
 * or pending range shows after the test edits its copy of the state and passes it to setState.
 * Chips are found by the name they show or announce, so many lookups also check the naming. The
 * tests cover taps, keyboard focus, names for screen readers, layout direction and chips made on
 * demand.
 */
#include "support/test_environment.h"
#include "support/ui/test_window.h"
#include "support/ui/told_changes.h"
#include "utils/literals.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/waveform/verse_chip.h"
#include "views/waveform/verse_chip_strip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>

#include <tuple>

namespace orvel {
namespace {

class VerseChipStripTest : public testing::Test {
protected:
    // All members are initialised before this body runs, so the state declared last can already be
    // used here.
    VerseChipStripTest() {
        strip->setState(state);
        window.show(boxed(column({strip})));
        // Generic over the signal, so the three signals that carry a verse share one recorder. The
        // verse fills the %1 of the name.
        const auto note = [this](auto signal, const QString& name) {
            QObject::connect(strip, signal,
                             [this, name](int verse) { intents.append(name.arg(verse)); });
        };
        note(&VerseChipStrip::verseTapped, u"tap %1"_s);
        note(&VerseChipStrip::verseLongPressed, u"range %1"_s);
        note(&VerseChipStrip::removeRequested, u"remove %1"_s);
        QObject::connect(strip, &VerseChipStrip::rangeCancelled,
                         [this] { intents.append(u"cancel"_s); });
    }

    [[nodiscard]] QAbstractButton& chip(const QString& name) const {
        // The cast is to a reference, so a widget that is found but is no button throws
        // std::bad_cast instead of yielding null.
        return dynamic_cast<QAbstractButton&>(window.find(name));
    }

    QStringList intents;
    test::TestWindow window;
    // Needs the window's UI and so must stay declared after the window, since members are
    // initialised in declaration order.
    VerseChipStrip* strip = new VerseChipStrip(window.ui());
    // Four verses with one marker over 2 and 3, and nothing selected. Each test changes this copy
    // and hands it over again.
    VerseChipStripState state{.layout = {.verses = {1, 2, 3, 4}},
                              .markers = {{.verseStart = 2, .verseEnd = 3}}};
};

TEST_F(VerseChipStripTest, CountsADoubleTapOnceAndTakesTapsWhileDisabled) {
    state.enabled = false;
    strip->setState(state);
    QAbstractButton& first = chip(u"1"_s);
    // QAbstractButton::click does nothing on a disabled button, so a recorded tap shows that the
    // chip itself stays enabled while the strip is not.
    first.click();
    first.click();
    window.click(u"2"_s);
    window.rightClick(u"4"_s);
    EXPECT_EQ(intents, (QStringList{u"tap 1"_s, u"tap 2"_s, u"range 4"_s}));
    // A tap leaves the chip unchecked, because only a new state can select a verse.
    EXPECT_FALSE(first.isChecked());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&first)->state().disabled)
        << "announced as unavailable all the same";

    state.bookAbbreviations = {{43, u"J"_s}};
    strip->setState(state);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&chip(u"1"_s))->state().disabled)
        << "a chip made again while the take is busy";
}

TEST_F(VerseChipStripTest, ArmsTheTrashForASelectedMarkerUnlessARangeIsPending) {
    // While nothing is selected the trash has no marker to name, and its name is the bare "Remove
    // marker".
    EXPECT_FALSE(chip(u"Remove marker"_s).isEnabled());
    EXPECT_FALSE(window.shows(u"Cancel"_s));

    // Verse 3 is the marker's end, yet chip 2 is checked too, because the selection covers the
    // whole marker. The removal below reports the selected verse 3 and not the marker's start.
    state.selectedVerse = 3;
    strip->setState(state);
    EXPECT_TRUE(chip(u"2"_s).isChecked());
    window.click(u"Remove marker 2–3"_s);

    // Verse 3 is still selected. The pending range alone disarms the trash and takes the marker
    // out of its name.
    state.rangeStartVerse = 1;
    strip->setState(state);
    EXPECT_FALSE(chip(u"Remove marker"_s).isEnabled());
    window.click(u"Cancel"_s);
    EXPECT_EQ(intents, (QStringList{u"remove 3"_s, u"cancel"_s}));
}

TEST_F(VerseChipStripTest, KeepsTheKeyboardOnTheVerseOfAControlThatGoesAway) {
    state.selectedVerse = 3;
    strip->setState(state);
    chip(u"Remove marker 2–3"_s).setFocus(Qt::TabFocusReason);
    state.markers.clear();
    // The new state no longer mentions verse 3, so the strip has to remember which verse its trash
    // was for to put the focus there.
    state.selectedVerse.reset();
    strip->setState(state);
    EXPECT_TRUE(chip(u"3"_s).hasFocus()) << "the marker was removed";

    // The cancel chip shows while a range has a start, and the focus returns to that start, verse
    // 2, when the range ends.
    state.rangeStartVerse = 2;
    strip->setState(state);
    chip(u"Cancel"_s).setFocus(Qt::TabFocusReason);
    state.rangeStartVerse.reset();
    strip->setState(state);
    EXPECT_TRUE(chip(u"2"_s).hasFocus()) << "the range was cancelled";
}

TEST_F(VerseChipStripTest, TakesOneTabStopForAllTheVersesAndMovesAlongThemByArrows) {
    state.selectedVerse = 3;
    strip->setState(state);
    QWidget* trash = &chip(u"Remove marker 2–3"_s);
    const auto stopsForTab = [this] { return focusStops(*strip); };
    // The four chips count as one stop, here the first chip, although verse 3 is the selected one.
    EXPECT_EQ(stopsForTab(), (QWidgetList{&chip(u"1"_s), trash}));

    chip(u"1"_s).setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Right);
    EXPECT_TRUE(chip(u"3"_s).hasFocus());
    window.press(Qt::Key_End);
    EXPECT_TRUE(chip(u"4"_s).hasFocus());
    window.press(Qt::Key_Right);
    EXPECT_TRUE(chip(u"4"_s).hasFocus()) << "the last verse stays where it is";
    // From 4 back to 3, so the space bar taps verse 3.
    window.press(Qt::Key_Left);
    window.press(Qt::Key_Space);
    EXPECT_EQ(intents, QStringList{u"tap 3"_s});
    EXPECT_EQ(stopsForTab(), (QWidgetList{&chip(u"3"_s), trash}))
        << "Tab comes back to the verse that the keyboard left";

    // Verse 3, which held the stop, is gone, and the stop falls back to the first verse.
    state.layout.verses = {1, 2};
    strip->setState(state);
    EXPECT_EQ(stopsForTab(), (QWidgetList{&chip(u"1"_s), trash})) << "a shorter passage";
}

TEST_F(VerseChipStripTest, NamesTheBookAtABreakAndNeverMirrors) {
    window.localization.setLanguage(u"ar"_s);
    // The verse numbers hold book, chapter and verse, the last two in three digits each: 42024053
    // reads as L24:53 and 43001001 as J1:1. The break at index 1 puts the label J before the
    // second chip.
    strip->setState(
        {.layout = {.verses = {42024053, 43001001}, .segmentStarts = {1}, .bookBreaks = {{1, 43}}},
         .bookAbbreviations = {{42, u"L"_s}, {43, u"J"_s}}});
    window.settle();
    // A widget's x counts from its parent. The label sits in a container of its own, so the
    // container's place is compared with the chips.
    EXPECT_LT(chip(u"L24:53"_s).x(), window.find(u"J"_s).parentWidget()->x());
    EXPECT_LT(window.find(u"J"_s).parentWidget()->x(), chip(u"J1:1"_s).x());
}

TEST_F(VerseChipStripTest, NamesEachChipByItsVerseAndWhereItIsMarkedAndTellsWhichIsSelected) {
    // 65,000 ms reads as 1:05. The marker covers verses 2 and 3, so both chips announce that time,
    // and both are selected though the state names verse 2 alone.
    state.markers.first().positionMs = 65'000;
    state.selectedVerse = 2;
    strip->setState(state);
    const std::tuple<QString, QString, bool> chips[] = {{u"1"_s, u"Verse 1"_s, false},
                                                        {u"2"_s, u"Verse 2 at 1:05"_s, true},
                                                        {u"3"_s, u"Verse 3 at 1:05"_s, true},
                                                        {u"4"_s, u"Verse 4"_s, false}};
    for (const auto& [verse, name, selected] : chips) {
        QAccessibleInterface& shown = *QAccessible::queryAccessibleInterface(&chip(verse));
        EXPECT_EQ(shown.role(), QAccessible::Button);
        EXPECT_EQ(shown.text(QAccessible::Name), name);
        EXPECT_TRUE(shown.state().selectable);
        EXPECT_EQ(shown.state().selected, selected) << verse.toStdString();
    }
    // The name is asked for again with no new state given, so it has to follow the language by
    // itself.
    window.localization.setLanguage(u"ar"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&chip(u"1"_s))->text(QAccessible::Name),
              window.localization.l10n().verseChipName(u"1"_s));
}

// Each choice of a verse hands the strip a new state while the keyboard is on a chip: a reader
// hears the chips whose names change, not every chip once more.
TEST_F(VerseChipStripTest, TellsAReaderOnlyTheNamesThatChange) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    chip(u"1"_s).setFocus(Qt::TabFocusReason);
    // Listening starts after the focus has moved, so what that move announces is not in the list.
    const test::ToldChanges told;

    // The trash now names the marker it would remove.
    state.selectedVerse = 2;
    strip->setState(state);
    EXPECT_EQ(told.names(), QStringList{u"Remove marker 2–3"_s});

    // A marker without an end covers its start verse alone. The list keeps growing, so the trash's
    // earlier change still stands before the new one.
    state.markers.append({.verseStart = 4, .positionMs = 5'000});
    strip->setState(state);
    EXPECT_EQ(told.names(), (QStringList{u"Remove marker 2–3"_s, u"Verse 4 at 0:05"_s}));
}

TEST_F(VerseChipStripTest, BringsAChipPastTheEdgeIntoViewWhenTheKeyboardReachesIt) {
    // Appends verses 5 to 34 to the four of the fixture, more than a window 360 wide can show.
    for (int verse = 1; verse <= 30; ++verse) {
        state.layout.verses.append(verse + 4);
    }
    strip->setState(state);
    window.resize(360, 560);
    window.settle();
    QAbstractButton& last = chip(u"34"_s);
    const QWidget& view = *strip->findChild<FadingChipRow*>()->viewport();
    const auto inView = [&] {
        return view.rect().contains(QRect(last.mapTo(&view, QPoint()), last.size()));
    };
    ASSERT_FALSE(inView());
    // No settling follows, so the scroll has to happen as part of the focus change.
    last.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(inView());
}

// A passage of thousands of verses makes the chips that show, and the others as the keyboard or
// the row reaches them, each named and coloured as it is made.
TEST_F(VerseChipStripTest, MakesTheChipsOfALongPassageAsTheyAreReached) {
    // Thirty chapters of fifty verses.
    constexpr int verses = 1'500;
    state.layout = {};
    for (int verse = 0; verse < verses; ++verse) {
        // Chapter times 1,000 plus verse: index 0 gives 1001, or 1:1, and index 1,499 gives 30050,
        // or 30:50.
        state.layout.verses.append((1 + verse / 50) * 1'000 + 1 + verse % 50);
    }
    // An index into the verses and not a verse number: 750 is the first verse of chapter 16.
    state.layout.segmentStarts = {750};
    state.markers = {{.verseStart = 30'050, .positionMs = 65'000}};
    strip->setState(state);
    window.settle();
    const auto made = [this] { return strip->findChildren<VerseChip*>().size(); };
    // Fewer than 150 chips may exist before the keyboard or the row has gone anywhere.
    EXPECT_LT(made(), verses / 10);

    chip(u"1:1"_s).setFocus(Qt::TabFocusReason);
    // The last chip may not exist yet, so End has to make it before it can take the focus.
    window.press(Qt::Key_End);
    QAbstractButton& last = chip(u"30:50"_s);
    EXPECT_TRUE(last.hasFocus());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&last)->text(QAccessible::Name),
              u"Verse 30:50 at 1:05"_s);
    EXPECT_EQ(made(), verses + 2) << "every verse, the trash and the cancel chip";
    window.press(Qt::Key_Home);
    EXPECT_TRUE(chip(u"1:1"_s).hasFocus());
}

} // namespace
} // namespace orvel
