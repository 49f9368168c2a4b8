#include "views/speech/sentence_text.h"

#include "support/ui/test_window.h"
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

} // namespace
} // namespace orvel
