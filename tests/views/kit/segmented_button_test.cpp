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

} // namespace

} // namespace orvel
