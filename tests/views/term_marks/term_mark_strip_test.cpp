#include "support/manual_clock.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/term_marks/term_mark_strip.h"

#include <gtest/gtest.h>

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
