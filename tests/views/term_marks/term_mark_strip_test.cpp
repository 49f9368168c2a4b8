#include "support/manual_clock.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/layout/fades.h"
#include "views/term_marks/term_mark_strip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(TermMarkStrip, DropsASecondTapOfOneChipWithinThreeHundredMilliseconds) {
    test::TestWindow window;
    test::ManualClock clock;
    auto* strip = new TermMarkStrip(window.ui(), clock);
    strip->setState({.options = {{.termId = u"grace"_s, .chipText = u"Neema"_s},
                                 {.termId = u"faith"_s, .chipText = u"Imani"_s}}});
    window.show(strip);
    QStringList taken;
    QObject::connect(strip, &TermMarkStrip::termTapped,
                     [&](const QString& termId) { taken.append(termId); });

    const struct {
        std::chrono::milliseconds after;
        QString termId;
        bool isTaken;
    } taps[] = {
        {0ms, u"grace"_s, true},
        {250ms, u"grace"_s, false},
        // Counted from the last tap that was taken.
        {100ms, u"grace"_s, true},
        {100ms, u"faith"_s, true},
        {100ms, u"grace"_s, true},
        {299ms, u"grace"_s, false},
        {1ms, u"grace"_s, true},
        // A clock set back ends the damping.
        {-1min, u"grace"_s, true},
    };
    for (const auto& [after, termId, isTaken] : taps) {
        clock.advance(after);
        const qsizetype before = taken.size();
        window.click(u"term-chip-"_s + termId);
        EXPECT_EQ(taken.size() > before, isTaken) << termId.toStdString() << ' ' << after.count();
    }
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST(TermMarkStrip, ShowsAndSaysEachTermsCountAndWhatTheBinWouldRemove) {
    test::TestWindow window;
    test::ManualClock clock;
    auto* strip = new TermMarkStrip(window.ui(), clock);
    window.show(strip);
    const auto chip = [&] { return strip->findChild<QAbstractButton*>(u"term-chip-grace"_s); };
    const struct {
        QString chipText;
        TermCatalogSubtitle subtitle;
        int count;
        QString shown;
        QString spoken;
    } cases[] = {
        {u" Neema "_s, TermCatalogSubtitle::none, 0, u"Neema"_s, u"Neema"_s},
        {u"Neema"_s, TermCatalogSubtitle::none, 2, u"Neema 2"_s, u"Neema 2"_s},
        {{}, TermCatalogSubtitle::sourceWord, 2, u"2"_s, u"Translated 2"_s},
        {{}, TermCatalogSubtitle::notYetTranslated, 0, {}, u"Not yet translated"_s},
        // A word from another install whose override is never closed turns not its count around.
        {u"\u202Eameen"_s, TermCatalogSubtitle::none, 3, u"ameen 3"_s, u"ameen 3"_s},
    };
    for (const auto& [chipText, subtitle, count, shown, spoken] : cases) {
        strip->setState(
            {.options = {{.termId = u"grace"_s, .chipText = chipText, .subtitle = subtitle}},
             .markCounts = {{u"grace"_s, count}}});
        EXPECT_EQ(chip()->text(), shown) << chipText.toStdString() << count;
        EXPECT_EQ(chip()->accessibleName(), spoken) << chipText.toStdString() << count;
    }

    // A word longer than the strip is cut on the chip, never its count, and is read out whole.
    const QString longWord(6'000, u'm');
    int widthWithoutCount = 0;
    for (const int count : {0, 12}) {
        strip->setState({.options = {{.termId = u"grace"_s, .chipText = longWord}},
                         .markCounts = {{u"grace"_s, count}}});
        const int width = chip()->sizeHint().width();
        EXPECT_LT(width, 300) << count;
        EXPECT_TRUE(chip()->accessibleName().startsWith(longWord)) << count;
        if (count == 0) {
            widthWithoutCount = width;
        } else {
            EXPECT_GT(width, widthWithoutCount);
            EXPECT_TRUE(chip()->accessibleName().endsWith(u" 12"_s));
        }
    }

    // One of megabytes from another install shows and is read out as far as anyone would listen,
    // and is not measured whole with every change.
    const QString hugeWord = u"Neno "_s.repeated(200'000);
    strip->setState({.options = {{.termId = u"grace"_s, .chipText = hugeWord}},
                     .markCounts = {{u"grace"_s, 3}}});
    EXPECT_LT(chip()->accessibleName().size(), 10'100);
    EXPECT_TRUE(chip()->accessibleName().startsWith(u"Neno Neno"_s));
    EXPECT_TRUE(chip()->accessibleName().endsWith(u" 3"_s));

    // Beside the verse strip's bin, this one says what it is for even while it has nothing.
    const QAbstractButton& bin = *strip->findChild<QAbstractButton*>(u"term-chip-remove"_s);
    EXPECT_EQ(bin.accessibleName(), u"Remove key term mark"_s);
    EXPECT_FALSE(bin.isEnabled());
    strip->setState({.selectedMark = TakeTermMark{.termId = u"grace"_s, .positionMs = 61'000}});
    EXPECT_EQ(bin.accessibleName(), u"Remove marker 1:01"_s);
    EXPECT_TRUE(bin.isEnabled());
    strip->setState({.selectedMark = TakeTermMark{u"grace"_s, 61'000, hugeWord}});
    EXPECT_LT(bin.toolTip().size(), 10'100);
    EXPECT_TRUE(bin.toolTip().contains(u"Neno Neno"_s));
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

/// The chips of the strip that have been made, first to last.
QStringList madeChipNames(const TermMarkStrip& strip) {
    QStringList names;
    for (const QAbstractButton* chip : strip.findChildren<QAbstractButton*>()) {
        if (chip->objectName().startsWith(u"term-chip-t"_s) && chip->isVisible()) {
            names.append(chip->objectName());
        }
    }
    return names;
}

TEST(TermMarkStrip, MakesTheChipsOfAPassageOfThousandsOfTermsAsTheyComeWithinReach) {
    test::TestWindow window;
    test::ManualClock clock;
    auto* strip = new TermMarkStrip(window.ui(), clock);
    window.show(strip);
    constexpr int termCount = 2'000;
    QList<PassageTermOption> options;
    for (int index = 0; index < termCount; ++index) {
        options.append({.termId = u"t%1"_s.arg(index), .chipText = u"Term %1"_s.arg(index)});
    }
    strip->setState({.options = options, .markCounts = {{u"t1"_s, 2}}});
    window.settle();
    const QStringList first = madeChipNames(*strip);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), termCount / 10);
    EXPECT_EQ(first.front(), u"term-chip-t0"_s);

    auto& row = *strip->findChild<FadingChipRow*>();
    QAbstractButton* more = nullptr;
    for (int turn = 0; turn < termCount && !more; ++turn) {
        row.horizontalScrollBar()->setValue(row.horizontalScrollBar()->maximum());
        window.settle();
        const auto buttons = strip->findChildren<QAbstractButton*>();
        const auto found = std::ranges::find(buttons, window.l10n().moreActions(),
                                             &QAbstractButton::accessibleName);
        more = found != buttons.end() && (*found)->isVisible() ? *found : nullptr;
    }
    ASSERT_TRUE(more);
    const QStringList all = madeChipNames(*strip);
    ASSERT_EQ(all.size(), termCount);
    const auto& last = *strip->findChild<QAbstractButton*>(all.back());
    EXPECT_EQ(last.objectName(), u"term-chip-t1999"_s);
    EXPECT_GT(more->mapTo(strip, QPoint()).x(), last.mapTo(strip, QPoint()).x());
    EXPECT_EQ(strip->findChild<QAbstractButton*>(u"term-chip-t1"_s)->text(), u"Term 1 2"_s);

    // Other terms make the row afresh.
    row.horizontalScrollBar()->setValue(0);
    std::ranges::reverse(options);
    strip->setState({.options = options});
    window.settle();
    const QStringList reversed = madeChipNames(*strip);
    ASSERT_FALSE(reversed.isEmpty());
    EXPECT_LT(reversed.size(), termCount / 10);
    EXPECT_EQ(reversed.front(), u"term-chip-t1999"_s);

    // The chip that has the keyboard keeps it while the terms change around it.
    strip->findChild<QAbstractButton*>(u"term-chip-t1998"_s)->setFocus();
    strip->setState({.options = options.mid(1)});
    window.settle();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"term-chip-t1998"_s);
    EXPECT_EQ(madeChipNames(*strip).front(), u"term-chip-t1998"_s);
}

// Chips are made again when the terms change, and those far along only once they come within
// reach: the keyboard must stay where it was, not fall out of the window.
TEST(TermMarkStrip, TheKeyboardStaysOnItsChipWhereverTheChangedTermsPutIt) {
    test::TestWindow window;
    test::ManualClock clock;
    auto* strip = new TermMarkStrip(window.ui(), clock);
    window.show(strip);
    QList<PassageTermOption> options;
    for (int index = 0; index < 300; ++index) {
        options.append({.termId = u"t%1"_s.arg(index), .chipText = u"Term %1"_s.arg(index)});
    }
    const QString more = window.l10n().moreActions();
    const struct {
        QString focused;
        qsizetype dropped;
        QString keeps;
    } cases[] = {
        {u"term-chip-t250"_s, 1, u"term-chip-t250"_s},
        {more, 1, more},
        // A chip whose term went gives the keyboard to the one in its place.
        {u"term-chip-t0"_s, 1, u"term-chip-t1"_s},
    };
    for (const auto& [focused, dropped, keeps] : cases) {
        SCOPED_TRACE(focused.toStdString());
        strip->setState({.options = options});
        window.settle();
        const auto named = [&](const QString& name) -> QWidget* {
            for (QAbstractButton* button : strip->findChildren<QAbstractButton*>()) {
                if (button->isVisible() &&
                    (button->objectName() == name || button->accessibleName() == name)) {
                    return button;
                }
            }
            return nullptr;
        };
        for (int tab = 0; tab < 300 && !named(focused); ++tab) {
            window.press(Qt::Key_Tab);
        }
        ASSERT_TRUE(named(focused));
        named(focused)->setFocus(Qt::TabFocusReason);

        strip->setState({.options = options.mid(dropped)});
        window.settle();
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget(), named(keeps));
    }
}

} // namespace
} // namespace orvel
