/*
 * Checks the label and the cancel button of the indicator shown while an answer is awaited, and
 * the actions offered on the answer. Time comes from a clock that the tests move by hand. The
 * indicator looks at that clock at short intervals of its own, so a test sets the time and then
 * waits until the indicator has taken it in before it looks at the window.
 */
#include "support/manual_clock.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/assist/assist_actions.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST(AiWaitLabel, CountsFromThreeSecondsAndTurnsSlowAtTwenty) {
    test::TestWindow window;
    // The count appears from 3 seconds on and stays in seconds after a minute. From 20 seconds the
    // slow wording takes over, unless it is empty, in which case the first one stays.
    const struct {
        int seconds;
        QString slow;
        QString text;
    } cases[] = {
        {0, u"Still working…"_s, u"Thinking…"_s},
        {2, u"Still working…"_s, u"Thinking…"_s},
        {3, u"Still working…"_s, u"Thinking… · 3s"_s},
        {19, u"Still working…"_s, u"Thinking… · 19s"_s},
        {20, u"Still working…"_s, u"Still working… · 20s"_s},
        {20, {}, u"Thinking… · 20s"_s},
        {61, u"Still working…"_s, u"Still working… · 61s"_s},
    };
    for (const auto& [seconds, slow, text] : cases) {
        EXPECT_EQ(aiWaitLabel(window.l10n(), seconds, u"Thinking…"_s, slow), text) << seconds;
    }
}

class AiWaitIndicatorTest : public testing::Test {
protected:
    // The indicator gets its parent only when show() puts it into a page. The clock check of 5 ms
    // keeps the waits short, as moving the clock by hand does not itself update the indicator.
    AiWaitIndicator* make(Callback onCancel, const QString& cancelLabel) {
        return new AiWaitIndicator(window.ui(), clock,
                                   {.indicator = new ProgressRing({.size = 16}),
                                    .label = u"Thinking…"_s,
                                    .slowLabel = u"Still working…"_s,
                                    .cancelLabel = cancelLabel,
                                    .onCancel = std::move(onCancel),
                                    .clockCheck = 5ms});
    }

    void show(FlexItems indicators) {
        auto* page = new QWidget;
        page->setLayout(column(indicators));
        window.show(page);
    }

    /// Moves the clock on to `seconds` since it was shown, and waits until `indicator` has seen it.
    [[nodiscard]] bool reach(const AiWaitIndicator& indicator, int seconds) {
        // The time is set from shownAt, not added to the present one, so the numbers in a test are
        // seconds since the start. For an indicator that was hidden or restarted its own count can
        // differ from that.
        clock.set(shownAt + std::chrono::seconds(seconds));
        return test::waitUntil([&] { return indicator.seconds() == seconds; });
    }

    // shownAt is read from the clock and so has to come after it. The window comes last and is
    // destroyed first, while the clock that its indicators look at still exists.
    test::ManualClock clock;
    const Timestamp shownAt = clock.now();
    test::TestWindow window;
};

TEST_F(AiWaitIndicatorTest, OffersToCancelOnlyFromFortyFiveSecondsAndOnlyWithAnAction) {
    int cancelled = 0;
    AiWaitIndicator* indicator = make([&] { ++cancelled; }, u"Cancel"_s);
    show({indicator});
    const auto shownLabel = [&] { return window.find<Label>().text(); };
    // The moments have to rise, as an indicator does not count backwards. 44 and 45 stand on both
    // sides of the moment when the button appears.
    const struct {
        int seconds;
        QString label;
        bool offersCancel;
    } moments[] = {
        {0, u"Thinking…"_s, false},
        {2, u"Thinking…"_s, false},
        {3, u"Thinking… · 3s"_s, false},
        {20, u"Still working… · 20s"_s, false},
        {44, u"Still working… · 44s"_s, false},
        {45, u"Still working… · 45s"_s, true},
    };
    for (const auto& [seconds, label, offersCancel] : moments) {
        ASSERT_TRUE(reach(*indicator, seconds)) << seconds;
        EXPECT_EQ(shownLabel(), label) << seconds;
        EXPECT_EQ(window.shows(u"Cancel"_s), offersCancel) << seconds;
    }
    window.click(u"Cancel"_s);
    EXPECT_EQ(cancelled, 1);

    // One has an action but no label for it, the other a label but no action. Both start counting
    // when shown, so the clock is moved on by the whole span again.
    AiWaitIndicator* withoutLabel = make([&] { ++cancelled; }, {});
    AiWaitIndicator* withoutAction = make({}, u"Cancel"_s);
    show({withoutLabel, withoutAction});
    clock.advance(std::chrono::seconds(aiWaitCancelFromSeconds + 1));
    ASSERT_TRUE(
        test::waitUntil([&] { return withoutAction->seconds() > aiWaitCancelFromSeconds; }));
    EXPECT_FALSE(window.shows(u"Cancel"_s));
}

// The 10 seconds from 3 to 13 pass while the first indicator is hidden, and it goes on from 3 to 4
// when the clock reaches 14.
TEST_F(AiWaitIndicatorTest, CountsOnlyWhileShownAndNeverBackwards) {
    AiWaitIndicator* hidden = make({}, {});
    AiWaitIndicator* shown = make({}, {});
    show({hidden, shown});
    ASSERT_TRUE(reach(*hidden, 3));
    hidden->hide();
    ASSERT_TRUE(reach(*shown, 13));
    EXPECT_EQ(hidden->seconds(), 3);
    hidden->show();
    ASSERT_TRUE(reach(*shown, 14));
    EXPECT_TRUE(test::waitUntil([&] { return hidden->seconds() == 4; }));

    // A clock set back stands still, and from there counts on. Hiding makes it look at once.
    clock.set(shownAt);
    // Hiding reads the clock at once, so the step back is taken in here and not at some later
    // check. The count stays at 4 and goes on from the new time.
    hidden->hide();
    hidden->show();
    EXPECT_EQ(hidden->seconds(), 4);
    shown->restart();
    EXPECT_EQ(shown->seconds(), 0);
    // The clock stood at shownAt when this one was restarted, so 2 seconds on it shows 2, and the
    // other shows 4 + 2 = 6.
    ASSERT_TRUE(reach(*shown, 2));
    EXPECT_TRUE(test::waitUntil([&] { return hidden->seconds() == 6; }));
}

TEST(AssistActions, CopyTheAnswerAndRegenerateOnlyWhenOffered) {
    test::TestWindow window;
    QWidget* page = &window.show(new QWidget);
    const QString copy = window.l10n().copyButton();
    const QString regenerate = window.l10n().assistRegenerate();

    // Without a callback there is nothing to run for a new answer, so only copying is offered.
    launch(showAssistActions(window.ui(), page, u"The answer"_s));
    ASSERT_TRUE(window.waitFor(copy));
    EXPECT_FALSE(window.shows(regenerate));
    window.click(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"The answer");
    EXPECT_TRUE(window.waitFor(window.l10n().copiedToClipboard()));

    int regenerated = 0;
    launch(showAssistActions(window.ui(), page, u"The answer"_s, [&] { ++regenerated; }));
    window.click(regenerate);
    // The callback may run some time after the click. Waiting for it also keeps the counter that
    // it refers to alive until then.
    EXPECT_TRUE(test::waitUntil([&] { return regenerated == 1; }));
}

} // namespace
} // namespace orvel
