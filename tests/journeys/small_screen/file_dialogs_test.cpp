/*
 * Opens the system save dialog from a maximized window and checks that it fits the available
 * screen area and can be cancelled.
 */
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/file_dialogs/system_file_dialogs.h"

#include <QFileDialog>
#include <QScreen>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// Only the real window shows it: off screen, the screen is as large as a test wants.
TEST(SmallScreenFileDialogs, FitOnTheScreenWithTheirButtons) {
    test::TempProfile profile;
    QWidget window;
    window.showMaximized();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    SystemFileDialogs dialogs(profile.folders());
    dialogs.setWindow(&window);
    const QRect room = window.screen()->availableGeometry();
    // On a wide screen the size checks would prove little, so 600 pixels or more ends the test.
    ASSERT_LT(room.width(), 600) << "Run on a small screen";

    auto saving = dialogs.pickSaveTarget(u"take.orvel"_s);
    auto& dialog = *window.findChild<QFileDialog*>();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isVisible(); }));
    EXPECT_LE(dialog.width(), room.width());
    EXPECT_LE(dialog.height(), room.height());
    // The pick is still pending; cancelling completes it without a path, which lets await return.
    dialogs.cancel();
    EXPECT_EQ(test::await(std::move(saving)), std::nullopt);
}

} // namespace
} // namespace orvel
