/*
 * Checks that a busy dialog withstands a user's attempts to dismiss it, shows new messages, and
 * closes through its handle.
 */
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/overlays/sheet.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(BusyDialog, OnlyItsOwnerClosesItAndItsTextFollowsTheWork) {
    test::TestWindow w;
    BusyDialog busy = BusyDialog::open(w.ui(), {.message = u"Importing"_s, .name = u"busy"_s});
    auto& dialog = dynamic_cast<Sheet&>(w.find(u"busy"_s));
    w.goBack();
    w.press(Qt::Key_Left, Qt::AltModifier);
    w.click(dialog, QPoint(5, 5));
    EXPECT_TRUE(busy.isOpen());
    EXPECT_TRUE(w.shows(u"Importing"_s));

    busy.setMessage(u"Importing\n1 / 2"_s);
    EXPECT_TRUE(w.shows(u"Importing\n1 / 2"_s));

    // With another sheet opened over it, closing must take away the busy dialog itself, not
    // whatever is topmost.
    Sheet& above = w.ui().sheets.open({.title = u"Above"_s});
    busy.close();
    EXPECT_FALSE(busy.isOpen()) << "closed at once, though its widget goes a turn later";
    EXPECT_TRUE(w.waitForGone(u"busy"_s));
    EXPECT_TRUE(above.isOpen());
    // The handle outlives its dialog, so a late message or a second close must be harmless.
    busy.setMessage(u"Late"_s);
    busy.close();
    EXPECT_FALSE(BusyDialog().isOpen());
}

} // namespace
} // namespace orvel
