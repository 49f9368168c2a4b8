#include "bench/helper_chat/formulas.h"

#include "bench/harness/benchmark.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/markdown/markdown_text.h"
#include "views/markdown/math_objects.h"
#include "views/markdown/math_typesetter.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <stdexcept>

namespace orvel::bench {
namespace {

/// Behind such an answer, a later one's formula waited 11,972 ms, while every long formula that was
/// to show as its source was typeset to its limit all the same; it waits 17 to 37 ms once those are
/// not typeset at all, behind one formula of the answer before at most.
constexpr double waitLimit = 1;
/// Each a screenful tall once drawn: enough of them fill what an answer may draw.
constexpr int tallFormulaCount = 30;
/// Each takes the engine longer than a formula may have.
constexpr int longFormulaCount = 5;
constexpr int longFormulaTerms = 3'000;

int drawnFormulaCount(const MarkdownText& text) {
    int drawn = 0;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            drawn += MathObjects::sourceOf(fragment.fragment().charFormat()) ? 1 : 0;
        }
    }
    return drawn;
}

/// An answer that fills its drawing budget with tall formulas, then goes on with long ones.
QString crowdedAnswer() {
    QStringList formulas;
    for (int each = 0; each < tallFormulaCount; ++each) {
        formulas.append(u"$$\\rule{1em}{%1em}$$"_s.arg(600 + each));
    }
    for (int each = 0; each < longFormulaCount; ++each) {
        QString sum;
        for (int term = 0; term < longFormulaTerms; ++term) {
            sum += u"x_{%1}^2+"_s.arg(each);
        }
        formulas.append(u"$$"_s + sum + u"1$$"_s);
    }
    return formulas.join(u"\n\n"_s);
}

/// From a later answer's arrival until its one formula is drawn, with `before` shown just ahead.
Milliseconds laterFormulaDrawn(const QString& before, const QString& formula) {
    MarkdownText earlier;
    earlier.setMarkdown(before);
    MarkdownText later;
    QElapsedTimer clock;
    clock.start();
    later.setMarkdown(u"Then "_s + formula + u"."_s);
    if (!test::waitUntil([&] { return drawnFormulaCount(later) == 1; })) {
        throw std::runtime_error("the later answer's formula was never drawn");
    }
    return Milliseconds(static_cast<double>(clock.elapsed()));
}

} // namespace

void reportFormulas(Report& report) {
    // The engine starts once, before anything is timed.
    laterFormulaDrawn({}, u"$\\frac{1}{2}$"_s);
    const auto oneFormula =
        std::chrono::duration_cast<Milliseconds>(MathTypesetterOptions{}.formulaLimit);
    report({.name = u"helper-chat/formula-behind-an-answer-past-its-drawing-budget"_s,
            .measured = laterFormulaDrawn(crowdedAnswer(), u"$\\frac{p}{q+1}$"_s).count(),
            .baseline = oneFormula.count(),
            .limit = waitLimit});
}

} // namespace orvel::bench
