#include "views/markdown/markdown_text.h"

#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/literals.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/text_style.h"
#include "views/markdown/math_objects.h"
#include "views/markdown/math_typesetter.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtMath>

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The sources of the formulas that the document draws, in order.
QStringList drawnFormulas(const MarkdownText& text) {
    QStringList sources;
    const QTextDocument& document = *text.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (auto source = MathObjects::sourceOf(fragment.fragment().charFormat())) {
                sources.append(*source);
            }
        }
    }
    return sources;
}

/// Whether `source` shows in the text, as code.
bool showsAsCode(const MarkdownText& text, const QString& source) {
    const QTextCursor place = text.document()->find(source);
    return !place.isNull() && place.charFormat().fontFixedPitch();
}

QTextBlock blockHolding(const MarkdownText& text, const QString& part) {
    return text.document()->find(part).block();
}

int inkIn(const QImage& picture) {
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return ink;
}

QImage pictureOf(MarkdownText& text, qreal scale) {
    QImage picture(text.size() * scale, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    text.render(&painter);
    return picture;
}

constexpr auto reply = uR"md(# Areas

A half is $\frac{1}{2}$, and `$x$` is code.

- first
- second, with \(\alpha_1^2\)

$$\sqrt{\frac{a}{b}}$$

It costs $5 and $6.)md";

TEST(MarkdownText, ShowsTexUntilTheFormulasArriveThenDrawsThem) {
    MarkdownText text;
    text.resize(420, 200);
    text.setMarkdown(QStringView(reply).toString());
    text.selectAll();
    const int before = text.heightForWidth(420);

    ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 3; }))
        << text.toPlainText().toStdString();
    EXPECT_EQ(drawnFormulas(text), QStringList({u"$\\frac{1}{2}$"_s, u"\\(\\alpha_1^2\\)"_s,
                                                u"$$\\sqrt{\\frac{a}{b}}$$"_s}));
    const QString shown = text.toPlainText();
    EXPECT_TRUE(shown.contains(u"`$x$`"_s) || shown.contains(u"$x$"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"It costs $5 and $6."_s)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"\\frac"_s)) << shown.toStdString();

    // The displayed root stands centred on its own line; the rest keeps its place.
    EXPECT_EQ(blockHolding(text, u"A half is"_s).blockFormat().alignment() & Qt::AlignHCenter, 0);
    EXPECT_TRUE(blockHolding(text, u"second"_s).textList());
    bool centred = false;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() == QString(QChar::ObjectReplacementCharacter)) {
            centred = block.blockFormat().alignment() & Qt::AlignHCenter;
        }
    }
    EXPECT_TRUE(centred);

    // The root's nested fraction is taller than a line of its source; the selection stays whole.
    EXPECT_GT(text.heightForWidth(420), before);
    EXPECT_EQ(text.textCursor().selectionStart(), 0);
    EXPECT_EQ(text.textCursor().selectionEnd(), text.document()->characterCount() - 1);

    text.copy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(u"A half is $\\frac{1}{2}$, and"_s)) << copied.toStdString();
    EXPECT_TRUE(copied.contains(u"$$\\sqrt{\\frac{a}{b}}$$"_s)) << copied.toStdString();
    EXPECT_FALSE(copied.contains(QChar::ObjectReplacementCharacter));
}

TEST(MarkdownText, SetsADisplayedFormulaOnALineOfItsOwn) {
    MarkdownText text;
    text.setMarkdown(u"- one\n- two $$x^2$$ and on\n- three\n\nSolve\n\\[y\\]\nfor y."_s);
    ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 2; }));
    const QString formula(QChar::ObjectReplacementCharacter);
    QStringList lines;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
        const bool centred = block.blockFormat().alignment() & Qt::AlignHCenter;
        EXPECT_EQ(centred, block.text() == formula) << block.text().toStdString();
        if (block.text() == formula || block.text() == u"and on"_s) {
            EXPECT_FALSE(block.textList()) << block.text().toStdString();
        }
    }
    EXPECT_EQ(lines, QStringList({u"one"_s, u"two"_s, formula, u"and on"_s, u"three"_s, u"Solve"_s,
                                  formula, u"for y."_s}));
    // The list keeps its three items, and the formula stays within the second.
    EXPECT_EQ(blockHolding(text, u"one"_s).textList()->count(), 3);
}

TEST(MarkdownText, DrawsFormulasSharplyAtEveryScale) {
    MarkdownText text;
    text.resize(200, 120);
    text.setMarkdown(u"$$\\sqrt{x}$$"_s);
    ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 1; }));
    text.resize(200, text.heightForWidth(200));
    const int single = inkIn(pictureOf(text, 1));
    const int twice = inkIn(pictureOf(text, 2));
    EXPECT_GT(single, 20);
    // Drawn anew at twice the scale, not enlarged: four times the pixels, give or take the edges.
    EXPECT_GT(twice, 3 * single);
    EXPECT_LT(twice, 5 * single);
}

TEST(MarkdownText, KeepsTheFontOfItsStyleInBodyAndHeadings) {
    const QFont body = type::bodyLarge.font();
    MarkdownText text({.style = type::bodyLarge});
    text.setMarkdown(u"# Heading\n\nA *reply* with `code`."_s);
    for (const QString& part : {u"Heading"_s, u"reply"_s, u"with"_s}) {
        const QFont shown =
            text.document()->find(part).charFormat().font().resolve(text.document()->defaultFont());
        EXPECT_EQ(shown.pixelSize(), body.pixelSize()) << part.toStdString();
        EXPECT_EQ(shown.families(), body.families()) << part.toStdString();
    }
    EXPECT_EQ(QFontInfo(text.document()->defaultFont()).pixelSize(), body.pixelSize());
}

TEST(MarkdownText, ShowsAllItsLinesAsItsTextWidthAndDirectionChange) {
    test::TestWindow window;
    auto* text = new MarkdownText;
    QWidget& host = window.show(boxed(column({.align = Align::Start}, {text})));
    test::expectShownWholeThroughChanges(
        window, host, *text,
        {.setText =
             [text](const QString& words) {
                 text->setMarkdown(u"# A heading\n\n- "_s + words + u"\n- **"_s + words.left(40) +
                                   u"**\n\n| a | b |\n|---|---|\n| "_s + words.left(60) +
                                   u" | c |"_s);
             },
         .setDirection = [text](Qt::LayoutDirection way) { text->setTextDirection(way); }});
}

TEST(MarkdownText, MeasuresAReplyThatIsOnlyAnEmptyListItem) {
    for (const QString& markdown : {u"+"_s, u"-"_s, u"1."_s, u"* "_s}) {
        MarkdownText text;
        text.setMarkdown(markdown);
        EXPECT_TRUE(text.document()->begin().textList()) << markdown.toStdString();
        EXPECT_GT(text.heightForWidth(320), 0) << markdown.toStdString();
        text.setMarkdown(u"after"_s);
        EXPECT_EQ(text.toPlainText(), u"after"_s);
    }
}

TEST(MarkdownText, LeavesPlainTextSetMeanwhileAlone) {
    MarkdownText text;
    text.setMarkdown(u"$\\frac{3}{7}$ and $$\\sqrt{7}$$"_s);
    text.setText(u"Plain"_s);
    test::await(MathTypesetter::forApplication().typeset(u"\\sqrt{7}"_s, MathLayout::Display));
    test::drainEvents();
    EXPECT_EQ(text.toPlainText(), u"Plain"_s);
}

TEST(MarkdownText, PutsEachFormulaInItsOwnPlaceWhateverCharactersTheReplyHolds) {
    MarkdownText text;
    text.setMarkdown(u"\uE000 then $x$ and \uE001 $y$"_s);
    ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 2; }));
    EXPECT_EQ(text.toPlainText(), u"\uFFFD then \uFFFC and \uFFFD \uFFFC"_s);
    EXPECT_EQ(drawnFormulas(text), (QStringList{u"$x$"_s, u"$y$"_s}));
}

TEST(MarkdownText, ShowsBadTexAsCode) {
    MarkdownText text;
    text.setMarkdown(u"Broken: $x^^2$ and fine: $y$"_s);
    ASSERT_TRUE(test::waitUntil([&] { return showsAsCode(text, u"$x^^2$"_s); }))
        << text.toPlainText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 1; }));
}

// The reader makes a change of the document for every span, entity and cell of a reply; a reply
// of thousands of them, within the length that an answer may have, is taken at once all the same.
TEST(MarkdownText, TakesAReplyOfThousandsOfSpansEntitiesAndCellsAtOnce) {
    constexpr int count = 1500;
    const struct {
        QString markdown;
        QString shown;
    } cases[] = {
        {u"*a* "_s.repeated(count), u"a "_s.repeated(count).trimmed()},
        {u"`b` [c](d) "_s.repeated(count), u"b c "_s.repeated(count).trimmed()},
        {u"&amp;&#x41;"_s.repeated(count), u"&A"_s.repeated(count)},
        {u"|h|\n|-|\n"_s + u"|e|\n"_s.repeated(count), {}},
    };
    test::TestWindow window;
    auto* text = new MarkdownText({.style = type::bodyLarge});
    window.show(boxed(column({.align = Align::Start}, {text})));
    for (const auto& [markdown, shown] : cases) {
        QElapsedTimer taken;
        taken.start();
        text->setMarkdown(markdown);
        EXPECT_LT(taken.elapsed(), 1000) << markdown.left(20).toStdString();
        if (!shown.isEmpty()) {
            EXPECT_EQ(text->toPlainText(), shown);
        }
    }
    EXPECT_EQ(text->toPlainText().count(u'e'), count) << "every cell of the table";
}

// A formula that the reply repeats a thousand times is typeset once, and drawn in every place as
// one change.
TEST(MarkdownText, DrawsAFormulaRepeatedAThousandTimesWithoutHoldingTheWindow) {
    constexpr int count = 1000;
    test::TestWindow window;
    auto* text = new MarkdownText({.style = type::bodyLarge});
    window.show(boxed(column({.align = Align::Start}, {text})));
    test::WindowBeat beat;
    text->setMarkdown(u"$x_1$ "_s.repeated(count));
    ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(*text).size() == count; }));
    beat.stop();
    EXPECT_LT(beat.longestPause(), 1000);
    EXPECT_EQ(text->toPlainText(), u"\uFFFC "_s.repeated(count).trimmed());
}

// A list nested thousands of times in a short reply stands at the deepest level that a list
// shows, its words on one line rather than under thousands of empty bullets.
TEST(MarkdownText, ShowsAListNestedThousandsDeepAtItsDeepestLevel) {
    test::TestWindow window;
    auto* text = new MarkdownText({.style = type::bodyLarge});
    window.show(boxed(column({.align = Align::Start}, {text})));
    const QString deep = u"- "_s.repeated(5000);
    text->setMarkdown(deep + u"deep\n"_s + deep + u"again"_s);
    int blocks = 0;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        ++blocks;
        // The reader leads with an empty paragraph, which no list holds.
        if (block.textList()) {
            EXPECT_LE(block.textList()->format().indent(), mostListLevels);
        }
    }
    EXPECT_LE(blocks, 2 * (mostListLevels + 2));
    EXPECT_EQ(text->toPlainText().simplified(), u"deep again"_s);
    EXPECT_LT(text->heightForWidth(320), blocks * 2 * QFontMetrics(text->font()).height());

    text->setMarkdown(u"- a\n  - b\n    - c"_s);
    EXPECT_EQ(text->document()->blockCount(), 3) << "a list of few levels keeps each";
}

// A formula can be made as tall as its writer likes: one that would stand thousands of lines high
// shrinks to keep the reply within reach, while an ordinary tall one keeps its size.
TEST(MarkdownText, ShrinksAFormulaTallerThanAScreenful) {
    const int line = QFontMetrics(MarkdownText().font()).height();
    const struct {
        QString markdown;
        int least;
        int most;
    } cases[] = {
        {u"A $\\rule{1em}{3000em}$ b"_s, 10 * line, 30 * line},
        {u"$$\\rule{0.1em}{2000em}$$"_s, 10 * line, 30 * line},
        {u"$$\\begin{matrix}1\\\\2\\\\3\\\\4\\\\5\\\\6\\end{matrix}$$"_s, 5 * line, 10 * line},
    };
    for (const auto& [markdown, least, most] : cases) {
        MarkdownText text;
        text.setMarkdown(markdown);
        ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 1; }))
            << markdown.toStdString();
        const int height = text.heightForWidth(420);
        EXPECT_GE(height, least) << markdown.toStdString();
        EXPECT_LE(height, most) << markdown.toStdString();
    }
}

// Formulas held to a screenful each still add up: past some screenfuls of drawn formulas the rest
// show as their source, so that a reply of thousands stays within reach, while a reply with many
// formulas of ordinary height draws them all.
TEST(MarkdownText, DrawsTallFormulasOnlyUntilTheyFillSomeScreenfuls) {
    const int line = QFontMetrics(MarkdownText().font()).height();
    QStringList tall;
    QStringList ordinary;
    for (int each = 0; each < 200; ++each) {
        tall.append(u"$$\\rule{1em}{%1em}$$"_s.arg(200 + each % 2));
        ordinary.append(u"$$\\frac{a_%1}{b}$$"_s.arg(each % 2));
    }
    MarkdownText text;
    text.setMarkdown(tall.join(u"\n\n"_s));
    const MathTypesetter& typesetter = MathTypesetter::forApplication();
    ASSERT_TRUE(test::waitUntil([&] {
        return typesetter.known(u"\\rule{1em}{200em}"_s, MathLayout::Display) &&
               showsAsCode(text, tall.last());
    }));
    test::drainEvents();
    const qsizetype drawn = drawnFormulas(text).size();
    EXPECT_GE(drawn, 10);
    EXPECT_LT(drawn, 200);
    EXPECT_EQ(drawnFormulas(text).first(), tall.first()) << "the first formulas are drawn";
    EXPECT_TRUE(text.toPlainText().endsWith(tall.last())) << "the last shows its source";
    EXPECT_LT(text.heightForWidth(420), 1'000 * line);

    text.setMarkdown(ordinary.join(u"\n\n"_s));
    EXPECT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 200; }));
}

// The formulas past those drawn are not typeset at all: one at a time, each may take the engine
// seconds, and another reply's formulas would wait behind them all. A formula that the other reply
// has typeset meanwhile is drawn in its place all the same.
TEST(MarkdownText, TypesetsNoFormulaThatWouldShowAsItsSource) {
    QStringList tall;
    for (int each = 0; each < 200; ++each) {
        tall.append(u"$$\\rule{2em}{%1em}$$"_s.arg(300 + each));
    }
    MarkdownText first;
    first.setMarkdown(tall.join(u"\n\n"_s));
    MarkdownText later;
    later.setMarkdown(u"Then "_s + tall[5]);
    ASSERT_TRUE(test::waitUntil(
        [&] { return drawnFormulas(later).size() == 1 && showsAsCode(first, tall.last()); }));
    test::drainEvents();
    const QStringList drawn = drawnFormulas(first);
    ASSERT_GE(drawn.size(), 2);
    EXPECT_EQ(drawn, tall.first(drawn.size())) << "the first formulas are drawn, in order";
    const MathTypesetter& typesetter = MathTypesetter::forApplication();
    EXPECT_TRUE(typesetter.known(u"\\rule{2em}{300em}"_s, MathLayout::Display));
    EXPECT_FALSE(typesetter.known(u"\\rule{2em}{499em}"_s, MathLayout::Display))
        << "a formula shown as its source was typeset";
}

// A formula wider than the reply is drawn smaller to fit, and the reply is measured as drawn,
// without the gap below that the formula's full height would leave.
TEST(MarkdownText, MeasuresAFormulaShrunkToItsWidthAsItIsDrawn) {
    for (const QString& markdown : {u"A $\\rule{200em}{4em}$ b"_s, u"$$\\rule{300em}{10em}$$"_s}) {
        MarkdownText text;
        text.setMarkdown(markdown);
        ASSERT_TRUE(test::waitUntil([&] { return drawnFormulas(text).size() == 1; }))
            << markdown.toStdString();
        const int measured = text.heightForWidth(420);
        text.document()->setTextWidth(420);
        EXPECT_EQ(measured, qCeil(text.document()->size().height())) << markdown.toStdString();
    }
}

TEST(MarkdownText, LoadsNoImageAndShowsItsTextInstead) {
    MarkdownText text;
    text.setMarkdown(
        u"See ![the chart](file:///etc/hostname) and ![](https://example.com/x.png) here."_s);
    EXPECT_EQ(text.toPlainText(), u"See the chart and  here."_s);
    EXPECT_TRUE(drawnFormulas(text).isEmpty());
    for (auto fragment = text.document()->begin().begin(); !fragment.atEnd(); ++fragment) {
        EXPECT_FALSE(fragment.fragment().charFormat().isImageFormat());
    }
    EXPECT_FALSE(
        text.loadResource(QTextDocument::ImageResource, QUrl(u"file:///etc/hostname"_s)).isValid());
    EXPECT_FALSE(text.document()
                     ->resource(QTextDocument::ImageResource, QUrl(u"file:///etc/hostname"_s))
                     .isValid());
}

} // namespace
} // namespace orvel
