#include "refine_screen_fixture.h"

#include "app/main_window.h"
#include "screens/refine/comment_bubble.h"
#include "support/refine/refine_stage.h"
#include "support/ui/stepped_animation_timer.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/theme/motion.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// A thread of thousands opens with the bubbles that it shows and those of its newest comments;
// the others are made as they scroll into view, or as the keyboard reaches them.
TEST_F(RefineScreenTest, ALongThreadMakesItsBubblesAsTheyAreSeen) {
    openInRefine(app);
    constexpr int count = 300;
    addNumberedComments(count);
    ASSERT_TRUE(app->waitFor(u"Comment 299"_s));
    const auto made = [this] { return app->all<CommentBubble>().size(); };
    EXPECT_LE(made(), count / 4);
    EXPECT_TRUE(app->shows(u"Comment 0"_s));
    EXPECT_FALSE(app->shows(u"Comment 150"_s));

    // Tab goes on from the first comments into those not made yet.
    bubbleShowing(u"Comment 31"_s)
        ->findChildren<IconButton*>()
        .last()
        ->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Tab);
    EXPECT_TRUE(app->waitFor(u"Comment 40"_s));
    EXPECT_LT(made(), count / 2);

    // A removal far down the thread reaches the bubbles that are made.
    app.state().comments().deleteRefineComment(u"rec_1"_s, u"c299"_s);
    EXPECT_TRUE(app->waitForGone(u"Comment 299"_s));
    EXPECT_TRUE(app->shows(u"Comment 298"_s));
}

// A comment added or removed before a bubble moves the bubble into the next group or the one
// before: it goes along as it is, and its voice note plays on.
TEST_F(RefineScreenTest, ABubbleKeepsPlayingAsCommentsComeAndGoBeforeIt) {
    openInRefine(app);
    const QPointer<CommentBubble> playing = playingNoteIn(70, 2min, 31);
    ASSERT_TRUE(playing);
    QWidget* button = playing->findChild<TransportButton*>();
    button->setFocus(Qt::TabFocusReason);

    app.state().comments().addRefineComment(commentAt(u"earlier"_s, 1min));
    ASSERT_TRUE(app->waitFor(u"Text of earlier"_s));
    EXPECT_EQ(bubbleShowing(u"Text of c31"_s), playing);
    app.state().comments().deleteRefineComment(u"rec_1"_s, u"earlier"_s);
    ASSERT_TRUE(app->waitForGone(u"Text of earlier"_s));
    EXPECT_EQ(bubbleShowing(u"Text of c31"_s), playing);
    EXPECT_TRUE(isPlaying());
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->isVisible());
}

// Read through to its end, a long thread keeps the bubbles near what it shows, and those that
// hold the keyboard; scrolled back, it shows the first again.
TEST_F(RefineScreenTest, ALongThreadReadToItsEndLetsGoOfWhatIsFarBehind) {
    openInRefine(app);
    constexpr int count = 600;
    addNumberedComments(count);
    ASSERT_TRUE(app->waitFor(u"Comment 0"_s));
    QWidget* kept = bubbleShowing(u"Comment 0"_s)->findChildren<IconButton*>().last();
    kept->setFocus(Qt::TabFocusReason);
    const QPointer<QWidget> keptBubble = bubbleShowing(u"Comment 1"_s);

    ScrollColumn& page = pageOf(keptBubble);
    QPointer<QWidget> farBubble;
    readToEnd(page, [&] {
        if (!farBubble && app->shows(u"Comment 40"_s)) {
            farBubble = bubbleShowing(u"Comment 40"_s);
        }
    });
    ASSERT_TRUE(app->shows(u"Comment 599"_s));
    EXPECT_LT(app->all<CommentBubble>().size(), count / 3);
    EXPECT_TRUE(keptBubble);
    EXPECT_TRUE(kept->hasFocus());
    EXPECT_FALSE(farBubble) << "a bubble far behind is kept";

    QScrollBar* bar = page.verticalScrollBar();
    bar->setValue(0);
    for (int step = 0; step < 10 && !app->shows(u"Comment 40"_s); ++step) {
        bar->setValue(bar->value() + page.viewport()->height() / 2);
        app->settle();
    }
    EXPECT_TRUE(app->shows(u"Comment 40"_s));
}

// A voice note whose bubble is let go far out of view stops. The keyboard, kept in the newest
// group while the thread is read to its end and back, goes on by Shift+Tab into the group before,
// which was let go meanwhile, and finds its last comment there.
TEST_F(RefineScreenTest, ANoteLetGoFarOutOfViewStopsAndTheKeyboardReachesWhatWasLetGo) {
    openInRefine(app);
    const QPointer<CommentBubble> playing = playingNoteIn(600, 1min, 5);
    ASSERT_TRUE(playing);
    // The newest group holds the last 24 of 600.
    QWidget* kept = bubbleShowing(u"Text of c576"_s);
    kept->setFocus(Qt::TabFocusReason);

    ScrollColumn& page = pageOf(kept);
    readToEnd(page);
    ASSERT_TRUE(waitUntil([&] { return !playing; })) << "the note's bubble is kept";
    EXPECT_FALSE(isPlaying());
    page.verticalScrollBar()->setValue(0);
    ASSERT_TRUE(app->waitFor(u"Text of c0"_s));
    app->settle();
    ASSERT_FALSE(app->shows(u"Text of c575"_s)) << "the group before the newest is kept";
    ASSERT_TRUE(kept->hasFocus());

    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(app->waitFor(u"Text of c575"_s));
    const QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(bubbleShowing(u"Text of c575"_s)->isAncestorOf(focused));
    EXPECT_FALSE(focused->visibleRegion().isEmpty()) << "the keyboard's place is out of view";
}

// Comments that a bundle brings one after another between two others fill the group that holds
// them until it is split in two: each shows in its place, and the bubble before them plays on.
TEST_F(RefineScreenTest, CommentsBroughtBetweenOthersShowInTheirPlaceAndLetABubblePlayOn) {
    openInRefine(app);
    const QPointer<CommentBubble> playing = playingNoteIn(40, 1h, 3);
    ASSERT_TRUE(playing);

    for (int number = 0; number < 40; ++number) {
        app.state().comments().importOrMergeRefineComment(
            commentAt(u"between"_s + QString::number(number), 3h + number * 1s));
        app->settle();
    }
    EXPECT_EQ(bubbleShowing(u"Text of c3"_s), playing);
    EXPECT_TRUE(isPlaying());
    ScrollColumn& page = pageOf(playing);
    const auto topOf = [this](const QString& text) {
        return bubbleShowing(text)->mapToGlobal(QPoint()).y();
    };
    const auto expectInOrder = [&](const QStringList& texts) {
        for (qsizetype place = 1; place < texts.size(); ++place) {
            EXPECT_LT(topOf(texts[place - 1]), topOf(texts[place])) << texts[place].toStdString();
        }
    };
    expectInOrder({u"Text of c2"_s, u"Text of c3"_s, u"Text of between0"_s, u"Text of between1"_s});
    // Where the group was split in two.
    page.reveal(*bubbleShowing(u"Text of between28"_s), 0.0, 0ms);
    ASSERT_TRUE(waitUntil([&] { return app->shows(u"Text of between30"_s); }));
    expectInOrder({u"Text of between28"_s, u"Text of between29"_s, u"Text of between30"_s});
    page.scrollToEnd();
    ASSERT_TRUE(waitUntil([&] { return app->shows(u"Text of c39"_s); }));
    expectInOrder({u"Text of between39"_s, u"Text of c4"_s, u"Text of c39"_s});
}

// Also in a thread long enough that the bubbles between its first and its newest are not made.
TEST_F(RefineScreenTest, ASentCommentIsScrolledIntoView) {
    openInRefine(app);
    {
        const auto batch = app.state().batch();
        for (int number = 0; number < 80; ++number) {
            app.state().comments().addRefineComment(makeComment(u"c"_s + QString::number(number)));
        }
    }
    app->settle();
    app->fill(app->find<TextField>(), u"The newest"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"The newest"_s));
    EXPECT_TRUE(test::waitUntil([&] {
        const QWidget& newest = app->find(u"The newest"_s);
        const QWidget* page = &newest;
        while (qobject_cast<const ScrollColumn*>(page) == nullptr) {
            page = page->parentWidget();
        }
        const QWidget* viewport = static_cast<const ScrollColumn*>(page)->viewport();
        const QRect shown(newest.mapTo(viewport, QPoint()), newest.size());
        return viewport->rect().contains(shown);
    }));
}

TEST_F(RefineScreenTest, TheThreadGlidesDownToASentCommentInThreeTenthsOfASecond) {
    openInRefine(app);
    addNumberedComments(20);
    app->settle();
    ScrollColumn& page = pageOf(&app->find(u"Comment 0"_s));
    page.verticalScrollBar()->setValue(0);
    // Held from here, the glide moves only as the test moves it.
    test::SteppedAnimationTimer animations;
    setMotionEnabled(app.window(), true);
    app->fill(app->find<TextField>(), u"The newest"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"The newest"_s));
    app->settle();
    test::expectGlideToTheEnd(animations, *page.verticalScrollBar(), 300ms);
}

} // namespace
} // namespace orvel::test
