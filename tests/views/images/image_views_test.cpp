/*
 * Exercises the views that crop, page through, zoom and name pictures, with mouse and key input on
 * a test window. Most tests share one picture of 400 by 200, red on its left half and blue on its
 * right, so that a colour read from a painted widget tells which part of the picture is on show.
 * Pictures are ready only some time after a view opens, so the tests wait for an enabled button or
 * a colour before they rely on them.
 */
#include "l10n/display_text.h"
#include "support/images/photos.h"
#include "support/platform/temp_profile.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/images/crop_view.h"
#include "views/images/image_crop_screen.h"
#include "views/images/image_pager.h"
#include "views/images/image_thumbnail.h"
#include "views/images/image_viewer.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flex_layout.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

class ImageViews : public testing::Test {
protected:
    // Takes x as a fraction of the width, from 0 up to but not including 1, on the middle row:
    // 0.25 of a widget 800 wide reads column 200. Each call paints the widget anew, so it can be
    // asked repeatedly while waiting.
    QColor colorAt(QWidget& widget, double x) {
        return widget.grab().toImage().pixelColor(int(widget.width() * x), widget.height() / 2);
    }

    // The path is made from the profile and the bytes, so both must be declared before it.
    test::TempProfile profile;
    QByteArray bytes = test::encodePicture(test::twoColorPicture({400, 200}), "png");
    QString path = test::makeFile(profile.outsidePath(u"a.png"_s), bytes);
    test::TestWindow w;
};

TEST_F(ImageViews, TheCropperAnswersWhatIsInsideItsFrame) {
    auto answer = showImageCropper(w.ui(), bytes);
    auto& view = w.find<CropView>();
    ASSERT_TRUE(test::waitUntil([&] { return w.find(u"Done"_s).isEnabled(); }));
    const QRect frame = view.frame().toRect();
    // Moves the top left corner three quarters to the right, which leaves 400 / 4 = 100 columns of
    // the picture. The 50 pixels upwards lead out of the picture and must change nothing, so the
    // height stays 200. What is left lies wholly in the blue half.
    w.drag(view, frame.topLeft(), frame.topLeft() + QPoint(frame.width() * 3 / 4, -50));
    w.click(u"Done"_s);

    const QImage part = QImage::fromData(test::await(std::move(answer)).value());
    EXPECT_NEAR(part.width(), 100, 2);
    EXPECT_EQ(part.height(), 200);
    EXPECT_TRUE(test::isBlue(part.pixelColor(0, 0)));
}

// A click of the right button on the way lets go of neither the crop frame nor the page.
TEST_F(ImageViews, DragsFollowTheLeftButtonThroughAClickOfAnother) {
    std::ignore = showImageCropper(w.ui(), bytes);
    auto& view = w.find<CropView>();
    ASSERT_TRUE(test::waitUntil([&] { return w.find(u"Done"_s).isEnabled(); }));
    const QRect frame = view.frame().toRect();
    const QPoint grab = frame.topLeft();
    w.mouseDown(view, grab);
    w.mouseMove(view, grab + QPoint(frame.width() / 4, 0));
    // The left button is still held here. If this click ended the drag, the frame's edge would
    // stay at a quarter of its width instead of following to the half.
    w.rightClick(view, grab + QPoint(frame.width() / 4, 0));
    w.mouseMove(view, grab + QPoint(frame.width() / 2, 0));
    w.mouseUp();
    EXPECT_NEAR(view.frame().left(), frame.left() + frame.width() / 2.0, 2);
    w.goBack();

    // Opens on the second page, so that a drag to the right can turn back to index 0. Letting go
    // at the right click, after only 10 pixels, would leave it at 1.
    showImagePreview(w.ui(), {{.path = path}, {.path = path}}, 1);
    auto& pager = w.find<ImagePager>();
    w.mouseDown(pager, QPoint(100, 50));
    w.mouseMove(pager, {110, 50});
    w.rightClick(pager, QPoint(110, 50));
    w.mouseMove(pager, {300, 50});
    w.mouseUp();
    EXPECT_EQ(pager.index(), 0);
}

// The arrows move the crop frame once the keyboard is on it, so the frame must show that it is.
TEST_F(ImageViews, TheCropFrameShowsTheKeyboardsFocus) {
    std::ignore = showImageCropper(w.ui(), bytes);
    auto& view = w.find<CropView>();
    ASSERT_TRUE(test::waitUntil([&] { return w.find(u"Done"_s).isEnabled(); }));
    // The first picture is taken without focus, so that focus is all that changes between the two.
    view.clearFocus();
    w.settle();
    const QImage unfocused = view.grab().toImage();
    focusStop(view, Qt::TabFocusReason);
    w.settle();
    ASSERT_TRUE(view.hasFocus());
    EXPECT_NE(view.grab().toImage(), unfocused);
}

TEST_F(ImageViews, TheCropperAnswersNothingWhenLeftAndJunkAsItCame) {
    // Two outcomes that a caller must tell apart: leaving the cropper gives no value, while bytes
    // that are no picture come back unchanged, without anyone pressing a button.
    auto left = showImageCropper(w.ui(), bytes);
    ASSERT_TRUE(w.waitFor(u"Crop image"_s));
    w.goBack();
    EXPECT_EQ(test::await(std::move(left)), std::nullopt);
    EXPECT_EQ(test::await(showImageCropper(w.ui(), "junk")), "junk");
}

TEST_F(ImageViews, ThePreviewTurnsPagesAndZoomsWithinItsLimit) {
    // Index 1 is the second page, shown as "2 / 2". It has no label, so it goes by the word
    // "Image", and its missing file does not keep the pages from turning.
    showImagePreview(w.ui(), {{.path = path, .label = u"Well"_s}, {.path = u"/missing"_s}}, 1);
    auto& pager = w.find<ImagePager>();
    EXPECT_TRUE(w.shows(u"Image"_s) && w.shows(u"2 / 2"_s));

    w.drag(pager, {100, 50}, {300, 50});
    EXPECT_TRUE(w.shows(u"Well"_s) && w.shows(u"1 / 2"_s));
    EXPECT_TRUE(test::waitUntil([&] { return test::isRed(colorAt(pager, 0.25)); }));

    // More steps than the limit needs, so the zoom must stop at 4.
    for (int step = 0; step < 10; ++step) {
        w.press(Qt::Key_Plus);
    }
    EXPECT_EQ(pager.zoom(), 4);
    // On a zoomed picture the same kind of drag moves the picture instead of turning the page: the
    // index stays 0, and the spot that was red now shows the blue half.
    w.drag(pager, {600, 50}, {100, 50});
    EXPECT_EQ(pager.index(), 0);
    EXPECT_TRUE(test::isBlue(colorAt(pager, 0.25)));
    // The arrow key turns the page even while zoomed, and the new page starts at zoom 1.
    w.press(Qt::Key_Right);
    EXPECT_EQ(pager.index(), 1);
    EXPECT_EQ(pager.zoom(), 1);
    w.click(u"Previous image"_s);
    EXPECT_EQ(pager.index(), 0);
    w.click(u"Next image"_s);
    EXPECT_EQ(pager.index(), 1);
}

// A large map read for the screen at first is read again at the size that zooming shows it, so
// that its finest lines stay apart.
TEST_F(ImageViews, AZoomedPictureIsReadAgainAtTheSizeItIsShown) {
    constexpr int side = 3000;
    // Each stripe is a single pixel wide, so a copy read at a smaller size has already blended
    // black and white into grey, and enlarging it cannot part them again.
    QImage stripes(side, side, QImage::Format_RGB32);
    for (int x = 0; x < side; ++x) {
        const QRgb ink = x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = 0; y < side; ++y) {
            stripes.setPixel(x, y, ink);
        }
    }
    const QString map =
        test::makeFile(profile.outsidePath(u"map.png"_s), test::encodePicture(stripes, "png"));
    auto& pager = w.show(new ImagePager(w.ui(), {{.path = map}}, 0, 4));
    // Of the view's middle row, in percent, twice the share of clearly black pixels or of clearly
    // white ones, whichever is less: sharp stripes come near 100, grey and the bare view to 0.
    const auto crisp = [&pager] {
        const QImage shown = pager.grab().toImage();
        constexpr int measured = 200;
        int dark = 0;
        int light = 0;
        // Looks at 200 columns around the middle, so the view must be at least that wide.
        for (int x = (shown.width() - measured) / 2; x < (shown.width() + measured) / 2; ++x) {
            const int grey = qGray(shown.pixel(x, shown.height() / 2));
            dark += grey < 48 ? 1 : 0;
            light += grey > 208 ? 1 : 0;
        }
        // With 100 dark and 100 light columns this gives 100 * 200 / 200 = 100. A plain area of
        // one shade has none of the other, so the lesser count makes it 0.
        return std::min(dark, light) * 200 / measured;
    };
    // Fitted into the view, the stripes are too fine to tell apart: the picture shows grey.
    ASSERT_TRUE(test::waitUntil([&] {
        // Waiting for grey also makes sure that the first, smaller reading is on show before the
        // zoom begins.
        const QImage shown = pager.grab().toImage();
        const int grey = qGray(shown.pixel(shown.width() / 2, shown.height() / 2));
        return grey > 48 && grey < 208;
    }));
    pager.setFocus();
    for (int step = 0; step < 10; ++step) {
        w.press(Qt::Key_Plus);
    }
    ASSERT_EQ(pager.zoom(), 4);
    EXPECT_TRUE(test::waitUntil([&] { return crisp() > 20; })) << crisp();
}

TEST_F(ImageViews, APictureIsNamedOnOneLineOrByTheWordForAPicture) {
    // A line break becomes a space, and control and direction characters are dropped. With its
    // override kept, the third label would be drawn as "exe.png" and hide how the name really
    // ends. Where nothing visible is left, the label counts as missing.
    const QList<std::pair<QString, QString>> cases{{u"Well"_s, u"Well"_s},
                                                   {u"Well\nside\u0001"_s, u"Well side"_s},
                                                   {u"\u202Egnp.exe"_s, u"gnp.exe"_s},
                                                   {u"\u200F\u0007"_s, u"Image"_s},
                                                   {QString(), u"Image"_s}};
    for (const auto& [label, shown] : cases) {
        EXPECT_EQ(imageDisplayLabel(w.l10n(), {.label = label}), shown) << label;
    }
}

// A peer's picture may come with a label of megabytes, which every view of it would lay out.
TEST_F(ImageViews, APictureNamedAtGreatLengthShowsOnlyTheStartOfItsName) {
    // Five characters repeated 200,000 times make a label of a million.
    const QString label = u"Well "_s.repeated(200'000);
    showImageViewer(w.ui(), {{.path = path, .label = label}}, 0);
    w.settle();
    const QString shown = imageDisplayLabel(w.l10n(), {.label = label});
    EXPECT_LE(shown.size(), longestShownName);
    EXPECT_TRUE(shown.startsWith(u"Well Well"_s));
    EXPECT_TRUE(w.shows(shown));
}

TEST_F(ImageViews, AReaderNamesThePictureOnShowAndTheCropFrame) {
    showImagePreview(w.ui(), {{.path = path, .label = u"Well"_s}, {.path = path}}, 0);
    const auto nameOf = [](QWidget& widget) {
        return QAccessible::queryAccessibleInterface(&widget)->text(QAccessible::Name);
    };
    const auto roleOf = [](QWidget& widget) {
        return QAccessible::queryAccessibleInterface(&widget)->role();
    };
    auto& pager = w.find<ImagePager>();
    EXPECT_EQ(nameOf(pager), u"Well"_s);
    EXPECT_EQ(roleOf(pager), QAccessible::Graphic);
    // The second picture has no label, so the reader's name must change with the page and not keep
    // "Well".
    w.press(Qt::Key_Right);
    EXPECT_EQ(nameOf(pager), u"Image"_s);

    std::ignore = showImageCropper(w.ui(), bytes);
    EXPECT_EQ(nameOf(w.find<CropView>()), u"Crop image"_s);
    EXPECT_EQ(roleOf(w.find<CropView>()), QAccessible::Graphic);
}

TEST_F(ImageViews, AThumbnailShowsItsPictureOrThatItIsBroken) {
    auto* good = new ImageThumbnail({.path = path});
    auto* broken = new ImageThumbnail({.path = u"/missing"_s});
    w.show(boxed(row({good, broken})));
    EXPECT_TRUE(test::waitUntil([&] { return test::isBlue(colorAt(*good, 0.75)); }));
    EXPECT_TRUE(test::waitUntil([&] { return broken->isBroken(); }));
}

TEST_F(ImageViews, AThumbnailIsAButtonToAReaderOnlyWhenItTakesTaps) {
    auto* picture = new ImageThumbnail({.path = path});
    // The empty callback does nothing when called; that there is one is what makes the thumbnail a
    // button.
    auto* opener = new ImageThumbnail({.path = path, .tooltip = u"Open picture"_s, .onTap = [] {}});
    w.show(boxed(row({picture, opener})));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picture)->role(), QAccessible::Graphic);
    QAccessibleInterface& button = *QAccessible::queryAccessibleInterface(opener);
    EXPECT_EQ(button.role(), QAccessible::Button);
    EXPECT_EQ(button.text(QAccessible::Name), u"Open picture"_s);
}

} // namespace
} // namespace orvel
