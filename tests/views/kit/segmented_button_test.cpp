// How a segmented button moves its focus, marks its choice and fits its segments' texts.

#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/pressable.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {

namespace {

TEST(SegmentedButton, ArrowsMoveTheFocusAlongItsSegmentsInTheLinesDirection) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        test::TestWindow w;
        w.window.setLayoutDirection(direction);
        QList<int> chosen;
        auto* segments = new SegmentedButton(
            {.segments = {{u"a"_s}, {.text = u"b"_s, .enabled = false}, {u"c"_s}},
             .onChanged = [&chosen](int i) { chosen.append(i); }});
        w.show(boxed(column({segments})));
        segments->setSelected(0);
        segments->focusChoice();
        const Qt::Key onward = direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key backward = direction == Qt::LeftToRight ? Qt::Key_Left : Qt::Key_Right;
        const auto focused = [] { return qobject_cast<Pressable*>(QApplication::focusWidget()); };

        w.press(onward);
        EXPECT_EQ(focused()->text(), u"c"_s) << "past the disabled";
        w.press(onward);
        EXPECT_EQ(focused()->text(), u"c"_s) << "stops at the end";
        EXPECT_TRUE(chosen.isEmpty()) << "an arrow only moves the focus";
        w.press(Qt::Key_Space);
        EXPECT_EQ(chosen, QList{2});
        w.press(backward);
        EXPECT_EQ(focused()->text(), u"a"_s);
        w.press(onward, Qt::KeypadModifier);
        EXPECT_EQ(focused()->text(), u"c"_s) << "the number pad's arrows too";
    }
}

// The check stands in for the icon of the chosen segment wherever its text shows, in however
// small letters; where only the icon fits, the icon stays, for it alone says what it chooses.
TEST(SegmentedButton, MarksTheChosenSegmentWithACheckWhereverItsTextShows) {
    const auto picture = [](bool showsCheck, int width) {
        SegmentedButton segments(
            {.segments = {{.text = u"Show My QR"_s, .icon = Icon::QrCode},
                          {.text = u"Enter Code"_s, .icon = Icon::ContentPaste}},
             .showsCheck = showsCheck});
        segments.resize(width, segments.sizeHint().height());
        segments.layout()->activate();
        return segments.grab().toImage();
    };
    const std::pair<int, bool> cases[] = {{400, true}, {220, true}, {90, false}};
    for (const auto& [width, checked] : cases) {
        EXPECT_EQ(picture(true, width) != picture(false, width), checked) << width;
    }
}

// Where a segment's text cannot show whole, even in the smallest letters and on two lines of whole
// words, the segment keeps only its icon: a cut word, such as "Les mi…", says nothing.
TEST(SegmentedButton, ShowsASegmentsTextWholeOrNotAtAll) {
    const auto picture = [](const QString& text, int width) {
        SegmentedButton segments(
            {.segments = {{.text = text, .icon = Icon::Bookmark}}, .showsCheck = false});
        segments.resize(width, segments.sizeHint().height());
        segments.layout()->activate();
        return segments.grab().toImage();
    };
    const std::tuple<QString, int, bool> cases[] = {
        {u"Les miens"_s, 160, true},     {u"Les miens"_s, 90, true},
        {u"Les miens"_s, 80, true},      {u"Les miens"_s, 60, false},
        {u"Bibliothèques"_s, 80, false}, {u"Bibliothèques"_s, 140, true}};
    for (const auto& [text, width, showsText] : cases) {
        EXPECT_EQ(picture(text, width) != picture({}, width), showsText)
            << text.toStdString() << " " << width;
    }
}

// A word too long for an even share takes the room its neighbours can spare, rather than leave
// its segment only an icon; segments stay as wide as each other wherever that is not needed, and
// where no sharing would show every text.
TEST(SegmentedButton, GivesAWordTooLongForItsShareTheRoomItsNeighboursCanSpare) {
    struct Case {
        int width;
        bool even;
        bool hidesText;
    };
    const Case cases[] = {{600, true, false}, {312, false, false}, {150, true, true}};
    for (const auto& [width, even, hidesText] : cases) {
        SCOPED_TRACE(width);
        SegmentedButton segments({.segments = {{.text = u"Aberto"_s, .icon = Icon::LockOpen},
                                               {.text = u"Assinado"_s, .icon = Icon::VerifiedUser},
                                               {.text = u"Criptografado"_s, .icon = Icon::Lock}},
                                  .fullWidth = true});
        segments.resize(width, segments.sizeHint().height());
        std::ignore = segments.grab();
        const QList<Pressable*> buttons = segments.findChildren<Pressable*>();
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_EQ(buttons[2]->width() - buttons[0]->width() <= 1, even);
        EXPECT_EQ(buttons[0]->x() + buttons[0]->width(), buttons[1]->x()) << "joined";
        EXPECT_EQ(buttons[2]->geometry().right(), width - 1) << "filling the line";
        EXPECT_EQ(!buttons[2]->toolTip().isEmpty(), hidesText) << "only the icon";
    }
}

// A segment added to a shown line lays the line out before the rest are made, and each new set
// of choices is shared out again.
TEST(SegmentedButton, SharesItsWidthAgainAsSegmentsComeAndGo) {
    test::TestWindow w;
    auto* segments = new SegmentedButton({.segments = {{u"a"_s}}, .fullWidth = true});
    w.show(boxed(column({segments})));
    w.resize(360, 560);
    const QList<Choice> longer = {{.text = u"Aberto"_s, .icon = Icon::LockOpen},
                                  {.text = u"Assinado"_s, .icon = Icon::VerifiedUser},
                                  {.text = u"Criptografado"_s, .icon = Icon::Lock}};
    for (const QList<Choice>& choices : {longer, QList<Choice>(), longer}) {
        segments->setChoices(choices);
        w.settle();
        const QList<Pressable*> shown = segments->findChildren<Pressable*>();
        EXPECT_EQ(std::ranges::count_if(shown, &QWidget::isVisible), choices.size());
    }
    EXPECT_TRUE(segments->findChildren<Pressable*>().back()->toolTip().isEmpty());
}

// A segment that shows only its icon tells its text by its tooltip, as an icon button does.
TEST(SegmentedButton, GivesASegmentWhoseTextHidesItsTextAsTooltip) {
    SegmentedButton segments({.segments = {{.text = u"Les miens"_s, .icon = Icon::Bookmark}}});
    const auto tooltipAt = [&segments](int width) {
        segments.resize(width, segments.sizeHint().height());
        segments.layout()->activate();
        std::ignore = segments.grab();
        return segments.findChild<Pressable*>()->toolTip();
    };
    EXPECT_EQ(tooltipAt(60), u"Les miens"_s);
    EXPECT_EQ(tooltipAt(160), QString());
}

// Segments are as wide as each other, and their texts share one size of letters: a short one
// shrinks as far as its long neighbour must.
TEST(SegmentedButton, WritesEverySegmentInTheSameSizeOfLetters) {
    const auto secondSegment = [](const QString& first) {
        SegmentedButton segments({.segments = {{.text = first, .icon = Icon::History},
                                               {.text = u"Ch"_s, .icon = Icon::Bookmark}},
                                  .selected = -1,
                                  .showsCheck = false});
        segments.resize(200, segments.sizeHint().height());
        segments.layout()->activate();
        const auto buttons = segments.findChildren<Pressable*>();
        return buttons.back()->grab().toImage();
    };
    EXPECT_EQ(secondSegment(u"Ok"_s), secondSegment(u"Ch"_s));
    EXPECT_NE(secondSegment(u"Enregistrer"_s), secondSegment(u"Ch"_s));
}

// The focus ring of a segment is closed all round: at an inner end, where the segment meets its
// neighbour, as well as at the round ends of the whole button.
TEST(SegmentedButton, ClosesTheFocusRingOfEachSegmentAtBothEnds) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        test::TestWindow w;
        w.window.setLayoutDirection(direction);
        const QStringList names{u"One"_s, u"Two"_s, u"Three"_s};
        auto* segments = new SegmentedButton({.segments = {{names[0]}, {names[1]}, {names[2]}}});
        w.show(boxed(column({segments})));
        segments->focusChoice();
        const Qt::Key onward = direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key backward = direction == Qt::LeftToRight ? Qt::Key_Left : Qt::Key_Right;
        // Only a window steered by keyboard shows the ring.
        w.press(onward);
        w.press(backward);
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(testing::Message() << direction << " segment " << index);
            if (index > 0) {
                w.press(onward);
            }
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(qobject_cast<Pressable*>(focused)->text(), names[index]);
            const QImage picture = focused->grab().toImage();
            const int middle = picture.height() / 2;
            for (const int x : {0, picture.width() - 1}) {
                // The ring is drawn in the dark content colour; fill and outline are lighter.
                EXPECT_LT(picture.pixelColor(x, middle).lightness(), 70) << "column " << x;
            }
        }
    }
}

} // namespace

} // namespace orvel
