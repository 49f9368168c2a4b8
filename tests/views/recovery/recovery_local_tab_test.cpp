/*
 * Drives a RecoveryLocalTab through its flag combinations in one window and checks what it shows,
 * enables and calls back. The two callbacks only raise counters, so a click is judged by a count.
 * Both buttons are looked up once and kept by reference to the end, so each later setFlags has to
 * change those widgets and not build new ones.
 */
#include "views/recovery/recovery_local_tab.h"

#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(RecoveryLocalTab, OffersOnlyWhatTheSheetCanDoNow) {
    test::TestWindow window;
    int exports = 0;
    int codes = 0;
    auto& tab = window.show(
        new RecoveryLocalTab(window.ui(), [&exports] { ++exports; }, [&codes] { ++codes; }));
    EXPECT_FALSE(window.tryFind(u"recovery-export"_s)) << "nothing to press while it loads";
    tab.setFlags({.initialising = false, .hasProjects = true});
    window.settle();
    auto& exportButton = dynamic_cast<Button&>(window.find(u"recovery-export"_s));
    auto& showQr = dynamic_cast<Button&>(window.find(window.l10n().backupRecoveryShowQrButton()));

    // Busy has no column, because it has to equal the exporting flag in each case.
    struct Case {
        RecoveryLocalTab::Flags flags;
        bool exportEnabled;
        bool qrEnabled;
    };
    const Case cases[] = {
        {{.initialising = false, .hasProjects = true}, true, true},
        // Busy, it takes no tap but keeps the keyboard's focus.
        {{.initialising = false, .exporting = true, .hasProjects = true}, true, false},
        {{.initialising = false, .cloudBusy = true, .hasProjects = true}, false, false},
    };
    for (const Case& entry : cases) {
        tab.setFlags(entry.flags);
        window.settle();
        EXPECT_TRUE(exportButton.isVisible());
        EXPECT_EQ(exportButton.isEnabled(), entry.exportEnabled);
        EXPECT_EQ(exportButton.isBusy(), entry.flags.exporting);
        EXPECT_EQ(showQr.isEnabled(), entry.qrEnabled);
    }

    // The export button stays enabled here, so a count of 0 shows that being busy is what swallows
    // the tap.
    tab.setFlags({.initialising = false, .exporting = true, .hasProjects = true});
    window.click(exportButton);
    EXPECT_EQ(exports, 0);
    tab.setFlags({.initialising = false, .hasProjects = true});
    window.click(exportButton);
    window.click(showQr);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(codes, 1);

    tab.setFlags({.initialising = false, .hasProjects = false});
    window.settle();
    EXPECT_TRUE(window.shows(u"No projects yet"_s));
    EXPECT_FALSE(exportButton.isVisible());
    // With default flags neither the sentence nor the button shows, so a tab that is loading does
    // not claim that there are no projects.
    tab.setFlags({});
    window.settle();
    EXPECT_FALSE(window.shows(u"No projects yet"_s));
    EXPECT_FALSE(exportButton.isVisible());
}

} // namespace
} // namespace orvel
