#include "support/manual_clock.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/term_marks/term_mark_strip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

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
    };
    for (const auto& [chipText, subtitle, count, shown, spoken] : cases) {
        strip->setState(
            {.options = {{.termId = u"grace"_s, .chipText = chipText, .subtitle = subtitle}},
             .markCounts = {{u"grace"_s, count}}});
        EXPECT_EQ(chip()->text(), shown) << chipText.toStdString() << count;
        EXPECT_EQ(chip()->accessibleName(), spoken) << chipText.toStdString() << count;
    }

    const QAbstractButton& bin = *strip->findChild<QAbstractButton*>(u"term-chip-remove"_s);
    EXPECT_EQ(bin.accessibleName(), u"Remove"_s);
    EXPECT_FALSE(bin.isEnabled());
    strip->setState({.selectedMark = TakeTermMark{.termId = u"grace"_s, .positionMs = 61'000}});
    EXPECT_EQ(bin.accessibleName(), u"Remove marker 1:01"_s);
    EXPECT_TRUE(bin.isEnabled());
}

} // namespace
} // namespace orvel
