#include "screens/refine/reaction_picker.h"

#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The reactions are one group of choices: the arrows go along them in the line's direction.
TEST(ReactionPicker, TheArrowsGoAlongTheReactionsInTheLinesDirection) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        test::TestWindow w;
        w.window.setLayoutDirection(direction);
        auto& react = w.show(new Button({.text = u"React"_s}));
        // Opened by keyboard, the picker starts the keyboard at its first choice.
        w.press(Qt::Key_Tab);
        ASSERT_TRUE(react.hasFocus());
        auto chosen = showReactionPicker(w.ui());
        ASSERT_TRUE(test::waitUntil([] { return test::focusedName() == u"✅"_s; }));
        w.press(direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(test::focusedName(), u"❓"_s);
        w.press(Qt::Key_Space);
        EXPECT_EQ(test::await(std::move(chosen)), u"❓"_s);
        EXPECT_TRUE(test::waitUntil([&] { return react.hasFocus(); }));
    }
}

} // namespace
} // namespace orvel
