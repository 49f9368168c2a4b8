#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/colors.h"

#include <QApplication>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace orvel {

namespace {

/// How far apart two colours are in lightness, from 0 to 255.
int lightnessGap(const QColor& one, const QColor& other) {
    return std::abs(one.lightness() - other.lightness());
}

// A keyboard user finds the focus on a dark band as on a light surface: the ring at the edge of
// a tab of the primary band, or of an icon button of the app bar, is light there, and dark on a
// light surface.
TEST(FocusRing, StandsOutOnTheSurfaceAroundTheControl) {
    struct Case {
        const char* name;
        QColor surface;
        std::function<QWidget*()> make;
        /// The pixel at the edge of the focused control's shape.
        QPoint edge;
    };
    const auto tabs = [](bool onPrimary) {
        return [onPrimary]() -> QWidget* {
            return new TabBar({.tabs = {{u"One"_s}, {u"Two"_s}}, .onPrimary = onPrimary});
        };
    };
    const auto iconButton = [](const QColor& color) {
        return
            [color]() -> QWidget* { return new IconButton({.icon = Icon::Close, .color = color}); };
    };
    const Case cases[] = {
        {"tab on the band", colors::primary, tabs(true), {0, 24}},
        {"tab on a surface", colors::surface, tabs(false), {0, 24}},
        {"app bar button", colors::primary, iconButton(colors::onPrimary), {4, 24}},
        {"button on a surface", colors::surface, iconButton(colors::onSurfaceVariant), {4, 24}},
    };
    constexpr int leastGap = 100;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test::TestWindow w;
        QWidget* control = test.make();
        w.show(boxed(column({control})));
        // Only a window steered by keyboard shows the ring.
        w.press(Qt::Key_Tab);
        auto* focused = qobject_cast<Pressable*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(control == focused || control->isAncestorOf(focused));
        QImage picture(focused->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(test.surface);
        focused->render(&picture, {}, {}, QWidget::DrawChildren);
        EXPECT_GE(lightnessGap(picture.pixelColor(test.edge), test.surface), leastGap);
    }
}

} // namespace
} // namespace orvel
