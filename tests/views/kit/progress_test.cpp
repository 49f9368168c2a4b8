/*
 * Checks progress indicators from two sides: how they animate and what they tell a screen reader.
 * The animation tests drive time through a stepped timer and compare grabbed pictures, so a frame
 * depends on the steps given and not on how fast the machine runs. The same timer's running state
 * then shows when an indicator asks for frames at all. The last test sets values on a bar and a
 * ring through their shared base type and reads the result back through the accessibility
 * interface.
 */
#include "support/ui/stepped_animation_timer.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/progress.h"

#include <QAccessible>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::SteppedAnimationTimer;

QImage picture(QWidget& widget) {
    return widget.grab().toImage();
}

TEST(Spinner, TurnsWithTheAnimationTimerAndNotWithTheClockOnTheWall) {
    struct Case {
        const char* name;
        std::unique_ptr<QWidget> widget;
        /// After which it stands where it began.
        std::chrono::milliseconds cycle;
    };
    auto busyButton = std::make_unique<Button>(Button::Options{.text = u"Save"_s});
    busyButton->setBusy(true);
    auto bar = std::make_unique<ProgressBar>();
    bar->resize(240, bar->height());
    Case cases[] = {
        {"ring", std::make_unique<ProgressRing>(), 17'000ms},
        {"bar", std::move(bar), 1'400ms},
        {"busy button", std::move(busyButton), 17'000ms},
    };
    SteppedAnimationTimer animations;
    for (auto& [name, widget, cycle] : cases) {
        widget->show();
        ASSERT_TRUE(test::waitUntil([&] { return animations.isRunning(); })) << name;
        // Qt takes an animation in at its next turn of the event loop, and the timer's first frame
        // may also count the moment that the timer took to start.
        test::drainEvents();
        // This small step goes past the uneven first frame, so the reference picture is taken from
        // a settled position in the cycle.
        animations.step(1ms);
        const QImage first = picture(*widget);

        // Real time passes here without a step, so a widget that read the wall clock would have
        // moved on by the next picture.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(picture(*widget), first) << name;
        // A quarter of the way round the picture must differ, which keeps the final comparison
        // from passing on a widget that never moves.
        animations.step(cycle / 4);
        EXPECT_NE(picture(*widget), first) << name;
        // Subtracting the quarter already taken makes the two steps add up to exactly one cycle:
        // 350 ms and 1050 ms for the bar, 4250 ms and 12750 ms for the ring.
        animations.step(cycle - cycle / 4);
        EXPECT_EQ(picture(*widget), first) << name;
    }
}

TEST(Spinner, RunsTheAnimationTimerOnlyWhileItShowsWorkWithoutAnEnd) {
    SteppedAnimationTimer animations;
    const auto runs = [&](bool running) {
        return test::waitUntil([&] { return animations.isRunning() == running; });
    };
    ProgressRing ring;
    EXPECT_TRUE(runs(false));

    ring.show();
    EXPECT_TRUE(runs(true));
    ring.setValue(0.5);
    EXPECT_TRUE(runs(false));
    ring.setValue(std::nullopt);
    EXPECT_TRUE(runs(true));
    ring.hide();
    EXPECT_TRUE(runs(false));
}

TEST(Progress, TellsAReaderHowFarTheWorkHasGoneOrThatItHasNoKnownEnd) {
    struct Case {
        std::optional<double> value;
        int current;
        int maximum;
        bool busy;
    };
    // A fraction is told as a whole percentage of 100, and 1.7 is held at 100. No value at all is
    // told as 0 of 0 together with the busy state, which sets it apart from 0.0, work that has a
    // known end but has not begun.
    const Case cases[] = {
        {0.4, 40, 100, false},
        {0.0, 0, 100, false},
        {1.7, 100, 100, false},
        {std::nullopt, 0, 0, true},
    };
    ProgressBar bar;
    ProgressRing ring;
    for (ProgressIndicator* indicator :
         {static_cast<ProgressIndicator*>(&bar), static_cast<ProgressIndicator*>(&ring)}) {
        for (const Case& expected : cases) {
            indicator->setValue(expected.value);
            QAccessibleInterface& node = *QAccessible::queryAccessibleInterface(indicator);
            const std::string what = indicator->metaObject()->className() + std::string(" at ") +
                                     std::to_string(expected.value.value_or(-1));
            EXPECT_EQ(node.role(), QAccessible::ProgressBar) << what;
            ASSERT_TRUE(node.valueInterface()) << what;
            EXPECT_EQ(node.valueInterface()->currentValue().toInt(), expected.current) << what;
            EXPECT_EQ(node.valueInterface()->maximumValue().toInt(), expected.maximum) << what;
            EXPECT_EQ(node.state().busy, expected.busy) << what;
        }
    }
}

} // namespace
} // namespace orvel
