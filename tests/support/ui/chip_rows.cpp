/*
 * Checks that filling a chip row stays cheap, by timing the fill with its layout and counting the
 * chips made.
 */
#include "support/ui/chip_rows.h"

#include "support/thread_clock.h"
#include "support/ui/ui_driver.h"
#include "views/kit/layout/fades.h"

#include <gtest/gtest.h>

namespace orvel::test {

void expectChipsMadeOnlyAsTheyShow(const UiDriver& ui, const QWidget& section,
                                   const std::function<void()>& fill, const QString& first) {
    // Layout work still pending is done here, so that it stays out of the measured time.
    ui.settle();
    const ThreadClock took;
    fill();
    ui.settle();
    EXPECT_LT(took.elapsed(), 200);
    const auto* row = section.findChild<FadingChipRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_LT(row->madeChips(), 200);
    EXPECT_TRUE(ui.shows(first));
}

} // namespace orvel::test
