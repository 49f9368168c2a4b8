#include "views/markdown/math_typesetter.h"

#include "support/waiting.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QSvgRenderer>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(MathTypesetter, DrawsFractionsRootsScriptsAndGreekAsMathematics) {
    MathTypesetter typesetter;
    // Each formula must come out as the construction it names, drawn from the font's outlines
    // rather than as its TeX in letters.
    const std::tuple<QString, MathLayout, QByteArray> cases[] = {
        {u"\\frac{1}{2}"_s, MathLayout::Inline, "data-mml-node=\"mfrac\""},
        {u"\\sqrt{x+1}"_s, MathLayout::Display, "data-mml-node=\"msqrt\""},
        {u"x_i^2"_s, MathLayout::Inline, "data-mml-node=\"msubsup\""},
        {u"\\alpha"_s, MathLayout::Inline, "data-c=\"1D6FC\""},
    };
    for (const auto& [tex, layout, construction] : cases) {
        const MathOutcome outcome = test::await(typesetter.typeset(tex, layout));
        ASSERT_TRUE(outcome.graphic) << tex.toStdString() << ": " << outcome.error.toStdString();
        const MathGraphic& graphic = *outcome.graphic;
        EXPECT_TRUE(graphic.svg.contains(construction)) << tex.toStdString();
        EXPECT_TRUE(graphic.svg.contains("<path")) << tex.toStdString();
        EXPECT_FALSE(graphic.svg.contains("<text")) << tex.toStdString();
        EXPECT_TRUE(QSvgRenderer(graphic.svg).isValid()) << tex.toStdString();
        EXPECT_GT(graphic.width, 0.5) << tex.toStdString();
        EXPECT_GT(graphic.height, graphic.depth) << tex.toStdString();
    }
    // A fraction reaches below the baseline; a Greek letter barely does.
    EXPECT_GT(typesetter.known(u"\\frac{1}{2}"_s, MathLayout::Inline)->graphic->depth, 0.5);
    EXPECT_LT(typesetter.known(u"\\alpha"_s, MathLayout::Inline)->graphic->depth, 0.1);
}

TEST(MathTypesetter, KeepsTheInterfaceThreadFreeWhileTheEngineStarts) {
    MathTypesetter typesetter;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    clock.start();
    ticker.start();
    const MathOutcome outcome =
        test::await(typesetter.typeset(u"\\frac{\\alpha}{\\sqrt{2}}"_s, MathLayout::Display));
    const qint64 elapsed = clock.elapsed();
    longestGap = std::max(longestGap, elapsed - lastTick);
    ASSERT_TRUE(outcome.graphic) << outcome.error.toStdString();
    // Starting the engine takes a good part of a second; the event loop turns all the while.
    ASSERT_GT(elapsed, 50);
    EXPECT_LT(longestGap, elapsed / 2) << "the interface waited " << longestGap << " ms";
}

TEST(MathTypesetter, ReportsBadTexAsAnErrorAndGoesOn) {
    MathTypesetter typesetter;
    ASSERT_TRUE(test::await(typesetter.typeset(u"x"_s, MathLayout::Inline)).graphic);
    const QString bad[] = {u"\\frac{1}{"_s,         u"x^{2"_s,
                           u"\\undefinedmacro"_s,   u"\\def\\a{\\a}\\a"_s,
                           u"\\require{physics}"_s, u"\\left( x"_s};
    for (const QString& tex : bad) {
        QElapsedTimer clock;
        clock.start();
        const MathOutcome outcome = test::await(typesetter.typeset(tex, MathLayout::Inline));
        EXPECT_FALSE(outcome.graphic) << tex.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty()) << tex.toStdString();
        EXPECT_LT(clock.elapsed(), MathTypesetter::Options{}.formulaLimit.count())
            << tex.toStdString();
    }
    EXPECT_TRUE(test::await(typesetter.typeset(u"y"_s, MathLayout::Inline)).graphic);
}

TEST(MathTypesetter, GivesUpOnAFormulaPastItsLimit) {
    MathTypesetter typesetter(
        {.startLimit = std::chrono::milliseconds(0), .formulaLimit = std::chrono::milliseconds(1)});
    // No engine starts within a millisecond.
    const MathOutcome late = test::await(typesetter.typeset(u"z^2"_s, MathLayout::Inline));
    EXPECT_FALSE(late.graphic);
    EXPECT_FALSE(late.error.isEmpty());
    // Another time it may be quicker.
    EXPECT_FALSE(typesetter.known(u"z^2"_s, MathLayout::Inline));
}

/// A formula long enough that typesetting it takes the engine many seconds.
QString longSum(QChar letter, int terms) {
    QString tex;
    for (int term = 0; term < terms; ++term) {
        tex += letter + u"^2+"_s;
    }
    return tex;
}

// One formula made to take long costs no more than its own limit, even the first after the engine
// starts again, and the formulas behind it are typeset soon after.
TEST(MathTypesetter, HoldsTheFormulasBehindALongOneOnlyForItsLimit) {
    MathTypesetter typesetter({.formulaLimit = std::chrono::milliseconds(500)});
    ASSERT_TRUE(test::await(typesetter.typeset(u"x"_s, MathLayout::Inline)).graphic);
    QElapsedTimer clock;
    clock.start();
    auto first = typesetter.typeset(longSum(u'a', 3000), MathLayout::Display);
    auto second = typesetter.typeset(longSum(u'b', 3000), MathLayout::Display);
    auto after = typesetter.typeset(u"\\frac{1}{y}"_s, MathLayout::Inline);
    EXPECT_FALSE(test::await(std::move(first)).graphic);
    EXPECT_FALSE(test::await(std::move(second)).graphic);
    const MathOutcome outcome = test::await(std::move(after));
    // Two limits and two starts of the engine, with room for a crowded machine; far from the
    // half a minute that the engine's start is given.
    EXPECT_LT(clock.elapsed(), 20'000);
    EXPECT_TRUE(outcome.graphic) << outcome.error.toStdString();
}

TEST(MathTypesetter, TypesetsAFormulaOnceForAllWhoAsk) {
    MathTypesetter typesetter;
    auto first = typesetter.typeset(u"a+b"_s, MathLayout::Inline);
    auto second = typesetter.typeset(u"a+b"_s, MathLayout::Inline);
    EXPECT_FALSE(typesetter.known(u"a+b"_s, MathLayout::Inline));
    const MathOutcome one = test::await(std::move(first));
    EXPECT_EQ(test::await(std::move(second)), one);
    EXPECT_EQ(typesetter.known(u"a+b"_s, MathLayout::Inline), one);
    // The same TeX displayed is another drawing.
    EXPECT_FALSE(typesetter.known(u"a+b"_s, MathLayout::Display));
}

} // namespace
} // namespace orvel
