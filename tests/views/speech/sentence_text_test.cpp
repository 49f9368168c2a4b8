#include "views/speech/sentence_text.h"

#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

QList<SentenceSpan> spans(const QList<std::pair<QString, std::function<void()>>>& parts) {
    QList<SentenceSpan> made;
    for (const auto& [text, onTap] : parts) {
        made.append({.text = text, .style = type::bodyMedium, .onTap = onTap, .icon = Icon::None});
    }
    return made;
}

TEST(SentenceText, TheKeyboardChoosesOnlySpansThatCanBeTapped) {
    test::TestWindow window;
    QStringList taps;
    const auto tapping = [&taps](const QString& name) { return [&taps, name] { taps += name; }; };
    auto& text = window.show(new SentenceText);
    text.setSpans(spans({{u"Read "_s, {}},
                         {u"grace"_s, tapping(u"grace"_s)},
                         {u" and "_s, {}},
                         {u"faith"_s, tapping(u"faith"_s)}}));
    window.press(Qt::Key_Tab);
    ASSERT_TRUE(text.hasFocus());
    window.press(Qt::Key_Return);
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Return);
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Return);
    EXPECT_EQ(taps, (QStringList{u"grace"_s, u"faith"_s, u"faith"_s}));

    // The span chosen can no longer be tapped: the arrows start again from the first that can.
    taps.clear();
    text.setSpans(spans(
        {{u"Read "_s, tapping(u"read"_s)}, {u"grace"_s, {}}, {u" and "_s, {}}, {u"faith"_s, {}}}));
    window.press(Qt::Key_Return);
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Return);
    EXPECT_EQ(taps, QStringList{u"read"_s});

    // Right to left, the arrows follow the reading order on the screen.
    taps.clear();
    text.setTextDirection(Qt::RightToLeft);
    text.setSpans(spans(
        {{u"نعمة"_s, tapping(u"first"_s)}, {u" و "_s, {}}, {u"إيمان"_s, tapping(u"second"_s)}}));
    window.press(Qt::Key_Left);
    window.press(Qt::Key_Return);
    EXPECT_EQ(taps, QStringList{u"second"_s});
}

TEST(SentenceText, LaysALongTextOutApartAndKeepsItsPlaceWhileItsLookChanges) {
    test::TestWindow window;
    QString words;
    for (int n = 0; words.size() < 60'000; ++n) {
        words += u"The elders read sentence %1 aloud. "_s.arg(n);
    }
    const qsizetype half = words.indexOf(u' ', words.size() / 2) + 1;
    int taps = 0;
    const auto tap = [&taps] { ++taps; };
    auto& text = window.show(new SentenceText);
    text.setSpans(spans({{words.first(half), tap}, {words.sliced(half), {}}}));
    ASSERT_TRUE(test::waitUntil([&] { return text.isLaidOut(); }));
    const int height = text.heightForWidth(text.width());
    EXPECT_EQ(text.laidOutText(), words);
    const int lineHeight = type::bodyMedium.lineHeight();
    EXPECT_GT(height, 100 * lineHeight);
    window.click(text, QPoint(4, lineHeight / 2));
    EXPECT_EQ(taps, 1);

    // While the new look is laid out, the old one stays where it was.
    QList<SentenceSpan> marked = spans({{words.first(half), tap}, {words.sliced(half), {}}});
    marked.first().background = Qt::yellow;
    text.setSpans(marked);
    EXPECT_EQ(text.heightForWidth(text.width()), height);
    ASSERT_TRUE(test::waitUntil([&] { return text.isLaidOut(); }));
    EXPECT_EQ(text.heightForWidth(text.width()), height);
    EXPECT_GT(text.offsetAt(QPoint(text.width() / 2, height - lineHeight / 2)), half);

    // A new text forgets where the old one stood.
    text.setSpans(spans({{words.sliced(half), {}}}));
    ASSERT_TRUE(test::waitUntil([&] { return text.isLaidOut(); }));
    EXPECT_LT(text.heightForWidth(text.width()), height * 3 / 4);
}

// A long text whose look changes before its first layout has come has no height to be painted
// at, and is laid out all the same.
TEST(SentenceText, LaysALongTextOutThatChangedBeforeItsFirstLayoutCame) {
    test::TestWindow window;
    QString words;
    for (int n = 0; words.size() < 60'000; ++n) {
        words += u"The elders read sentence %1 aloud. "_s.arg(n);
    }
    // In a column, as in a page of blocks, it is as tall as its layout makes it.
    auto* text = new SentenceText;
    text->setSpans(spans({{words, {}}}));
    window.show(boxed(column({text, spacer()})));
    QList<SentenceSpan> marked = spans({{words, {}}});
    marked.first().background = Qt::yellow;
    text->setSpans(marked);
    EXPECT_TRUE(test::waitUntil([&] { return text->isLaidOut(); }));
    EXPECT_EQ(text->laidOutText(), words);
    EXPECT_TRUE(test::waitUntil([&] { return text->height() > 0; }));
}

} // namespace
} // namespace orvel
