#include "views/speech/sentence_text.h"

#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QVBoxLayout>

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

TEST(SentenceText, DrawsNoBoxForAControlCharacterAndKeepsEveryOffset) {
    test::TestWindow window;
    auto& text = window.show(new SentenceText);
    // Control characters lie in two ranges, either side of the printable ASCII letters.
    const QString written = u"a\u0001\u0000\u007F\u0085b\nc"_s;
    text.setSpans(spans({{written, {}}}));
    for (const int control : {1, 2, 3, 4}) {
        EXPECT_EQ(text.characterRect(control).width(), 0) << control;
    }
    EXPECT_GT(text.characterRect(5).width(), 0);
    // The line feed still starts a line.
    EXPECT_GT(text.characterRect(7).top(), text.characterRect(0).top());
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

// Spans restyled over the layout are drawn as the same spans given anew, whatever look they come
// from or go to; a change that would move the text is refused and changes nothing.
TEST(SentenceText, ARestyledSpanLooksAsIfAllTheSpansWereGivenAnew) {
    test::TestWindow window;
    const TextStyle plain = type::bodyLarge;
    const TextStyle dim = plain.colored(faded(plain.color, 0.4));
    const SentenceSpan read{.style = plain, .background = Qt::yellow};
    const SentenceSpan unread{.style = dim};
    const SentenceSpan linked{.style = plain.underlined(colors::error), .background = Qt::cyan};
    const SentenceSpan relinked{.style = plain.underlined(colors::error).colored(colors::blue)};
    const std::pair<SentenceSpan, SentenceSpan> cases[] = {
        {read, unread}, {unread, read}, {linked, relinked}, {relinked, linked}};
    auto& page = window.show(new QWidget);
    auto& restyled = *new SentenceText;
    auto& given = *new SentenceText;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(&restyled);
    column->addWidget(&given);
    column->addStretch();
    // In either direction, each in words of its own.
    const std::pair<Qt::LayoutDirection, QStringList> directions[] = {
        {Qt::LeftToRight, {u"One fish. "_s, u"Two red fish."_s, u" The end."_s}},
        {Qt::RightToLeft, {u"سمكة واحدة. "_s, u"سمكتان حمراوان."_s, u" النهاية."_s}}};
    for (const auto& [direction, words] : directions) {
        restyled.setTextDirection(direction);
        given.setTextDirection(direction);
        const auto saying = [&words](SentenceSpan span) {
            span.text = words[1];
            return span;
        };
        const auto around = [&](const SentenceSpan& middle) {
            return QList<SentenceSpan>{{.text = words[0], .style = plain},
                                       saying(middle),
                                       {.text = words[2], .style = plain}};
        };
        for (const auto& [from, to] : cases) {
            SCOPED_TRACE(words[1] + (to.background.isValid() ? u" on a background"_s : QString()));
            restyled.setSpans(around(from));
            given.setSpans(around(to));
            ASSERT_EQ(restyled.spanStartingAt(int(words[0].size())), 1);
            ASSERT_TRUE(restyled.restyleSpans(1, {saying(to)}));
            EXPECT_EQ(restyled.spans()[1].background, to.background);
            EXPECT_EQ(restyled.grab().toImage(), given.grab().toImage());
            // And back, with nothing left drawn over the layout.
            ASSERT_TRUE(restyled.restyleSpans(1, {saying(from)}));
            given.setSpans(around(from));
            EXPECT_EQ(restyled.grab().toImage(), given.grab().toImage());
        }
    }

    // Last given: the Arabic words, as they were linked.
    SentenceSpan longer{.text = u"سمكتان حمراوان. ثلاث"_s, .style = relinked.style};
    SentenceSpan bold{.text = u"سمكتان حمراوان."_s, .style = relinked.style.bold()};
    const QImage before = restyled.grab().toImage();
    for (const SentenceSpan& moving : {longer, bold}) {
        EXPECT_FALSE(restyled.restyleSpans(1, {moving}));
        EXPECT_EQ(restyled.spans()[1].style, relinked.style);
        EXPECT_EQ(restyled.grab().toImage(), before);
    }
    EXPECT_FALSE(restyled.restyleSpans(2, {unread, unread}));
    EXPECT_EQ(restyled.spanStartingAt(3), -1);
}

// A pasted run of two million letters without a space, as a blob of data may be, is broken across
// lines in about the time that as many words take.
TEST(SentenceText, BreaksMillionsOfLettersWithoutASpaceAcrossLines) {
    test::TestWindow window;
    window.window.resize(300, 600);
    const QString blob = u"Pasted: "_s + QString(2'000'000, u'x');
    auto& text = window.show(new SentenceText);
    text.setSpans(spans({{blob, {}}}));
    ASSERT_TRUE(test::waitUntil([&] { return text.isLaidOut(); }));
    const int lineHeight = type::bodyMedium.lineHeight();
    EXPECT_GT(text.heightForWidth(text.width()), 1000 * lineHeight);
    const QRect last = text.characterRect(static_cast<int>(blob.size()) - 1);
    EXPECT_LE(last.right(), text.width());
    EXPECT_GT(last.top(), 1000 * lineHeight);
}

// Whatever happens to a long text while a worker lays it out, it ends laid out as it is last:
// its last text, at its last width and in its last direction.
TEST(SentenceText, ALongTextEndsLaidOutAsItIsLastWhateverHappensMeanwhile) {
    const auto long_ = [](const QString& sentence) {
        QString words;
        for (int n = 0; words.size() < 60'000; ++n) {
            words += sentence.arg(n);
        }
        return words;
    };
    const QString english = long_(u"The elders read sentence %1 aloud. "_s);
    const QString arabic = long_(u"قرأ الشيوخ الجملة %1 بصوت عال. "_s);
    test::TestWindow window;
    window.window.resize(900, 600);
    auto& text = window.show(new SentenceText);
    text.setSpans(spans({{english, {}}}));
    ASSERT_FALSE(text.isLaidOut());
    window.window.resize(500, 600);
    QCoreApplication::processEvents();
    text.setSpans(spans({{arabic, {}}}));
    text.setTextDirection(Qt::RightToLeft);
    ASSERT_TRUE(test::waitUntil([&] { return text.isLaidOut(); }));
    EXPECT_EQ(text.laidOutText(), arabic);
    EXPECT_LE(text.width(), 500);
    // The first word stands at the right.
    EXPECT_GT(text.characterRect(0).center().x(), text.width() / 2);

    // Laid out afresh at that width, the same text is as high.
    auto* fresh = new SentenceText;
    fresh->setTextDirection(Qt::RightToLeft);
    fresh->setSpans(spans({{arabic, {}}}));
    fresh->setParent(&window.window);
    fresh->setGeometry(0, 0, text.width(), 10);
    fresh->show();
    ASSERT_TRUE(test::waitUntil([&] { return fresh->isLaidOut(); }));
    EXPECT_EQ(text.heightForWidth(text.width()), fresh->heightForWidth(text.width()));

    // One destroyed while its text is laid out leaves nothing behind to crash.
    fresh->setSpans(spans({{english, {}}}));
    fresh->update();
    QCoreApplication::processEvents();
    delete fresh;
    window.settle();
    EXPECT_TRUE(text.isLaidOut());
}

// In a column, a long text is as high as its layout: without one it has no height and is not
// drawn, so nothing but the change itself may set off the new layout that a change calls for.
TEST(SentenceText, ALongTextInAColumnIsLaidOutAgainWhenItsDirectionChangesMeanwhile) {
    QString words;
    for (int n = 0; words.size() < 60'000; ++n) {
        words += u"قرأ الشيوخ الجملة %1 بصوت عال. "_s.arg(n);
    }
    test::TestWindow window;
    auto& page = window.show(new QWidget);
    auto* text = new SentenceText;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(text);
    column->addStretch();
    text->setSpans(spans({{words, {}}}));
    QCoreApplication::processEvents();
    ASSERT_TRUE(text->testAttribute(Qt::WA_Resized));
    ASSERT_FALSE(text->isLaidOut());
    text->setTextDirection(Qt::RightToLeft);
    EXPECT_TRUE(test::waitUntil([&] { return text->isLaidOut() && text->height() > 0; }));
}

} // namespace
} // namespace orvel
