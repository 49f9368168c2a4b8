/*
 * Checks which stretches of a Markdown reply `findMath` takes for formulas, and with which layout.
 * `found` cuts each reported span back out of the input, so the positions are tested along with
 * the TeX. A single table pairs each input with the whole list expected of it, where an empty list
 * means that the input holds no formula.
 */
#include "views/markdown/math_spans.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// `source` keeps the delimiters and `tex` goes without them: `$$x^2$$` gives `x^2`, with the
// display layout.
struct Found {
    QString source;
    QString tex;
    MathLayout layout;

    bool operator==(const Found&) const = default;

    // GoogleTest finds this friend by argument-dependent lookup when it prints a failed
    // comparison.
    friend void PrintTo(const Found& found, std::ostream* out) {
        *out << found.source.toStdString()
             << (found.layout == MathLayout::Display ? " (display)" : "");
    }
};

std::vector<Found> found(const QString& markdown) {
    std::vector<Found> result;
    for (const MathSpan& span : findMath(markdown)) {
        // `sliced` needs the span to lie within `markdown`. In `So \[a_1\] and $b$` the spans are
        // start 3, length 7 and start 15, length 3.
        result.push_back({markdown.sliced(span.start, span.length), span.tex, span.layout});
    }
    return result;
}

constexpr auto Inline = MathLayout::Inline;
constexpr auto Display = MathLayout::Display;

TEST(FindMath, FindsTheFourDelimitersOutsideCode) {
    // C++ halves the backslashes: `\\\\(x\\\\)` reaches `findMath` as `\\(x\\)`, where the first
    // backslash escapes the second and the parenthesis opens nothing.
    const std::pair<QString, std::vector<Found>> cases[] = {
        {u"Half is $\\frac{1}{2}$."_s, {{u"$\\frac{1}{2}$"_s, u"\\frac{1}{2}"_s, Inline}}},
        {u"Root \\(\\sqrt{2}\\) here"_s, {{u"\\(\\sqrt{2}\\)"_s, u"\\sqrt{2}"_s, Inline}}},
        {u"$$x^2$$"_s, {{u"$$x^2$$"_s, u"x^2"_s, Display}}},
        {u"So \\[a_1\\] and $b$"_s,
         {{u"\\[a_1\\]"_s, u"a_1"_s, Display}, {u"$b$"_s, u"b"_s, Inline}}},
        // Prices are not formulas: no non-space after the opening, or a digit after the closing.
        {u"It costs $5 and $6 each."_s, {}},
        {u"From $5 to $10"_s, {}},
        {u"$x$5"_s, {}},
        {u"$ x $"_s, {}},
        {u"A \\$ sign and $y$"_s, {{u"$y$"_s, u"y"_s, Inline}}},
        {u"Only \\$5\\$"_s, {}},
        {u"An escaped \\\\(x\\\\) is no formula"_s, {}},
        {u"Unclosed $x and \\(y and $$z"_s, {}},
        {u"Empty $$ $$ here"_s, {}},
        // Braces hide a closing delimiter, as does an escape.
        {u"$\\text{a $b$ c}$"_s, {{u"$\\text{a $b$ c}$"_s, u"\\text{a $b$ c}"_s, Inline}}},
        {u"$\\sqrt{\\frac{1}{x}}+\\$1$"_s,
         {{u"$\\sqrt{\\frac{1}{x}}+\\$1$"_s, u"\\sqrt{\\frac{1}{x}}+\\$1"_s, Inline}}},
        {u"$$\n\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}\n$$"_s,
         {{u"$$\n\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}\n$$"_s,
           u"\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}"_s, Display}}},
        // No formula runs on past a blank line.
        {u"$$a\n\nb$$"_s, {}},
        {u"$a\n  \nb$"_s, {}},
        {u"$a\nb$"_s, {{u"$a\nb$"_s, u"a\nb"_s, Inline}}},
        // Code spans and code blocks hold none.
        {u"Run `echo $HOME$` then $z$"_s, {{u"$z$"_s, u"z"_s, Inline}}},
        {u"``a `$x$` b`` $w$"_s, {{u"$w$"_s, u"w"_s, Inline}}},
        {u"An unmatched ` and $v$"_s, {{u"$v$"_s, u"v"_s, Inline}}},
        {u"```sh\necho $a$\n```\n$c$"_s, {{u"$c$"_s, u"c"_s, Inline}}},
        {u"~~~~\n$a$\n~~~\n$b$\n~~~~\n$c$"_s, {{u"$c$"_s, u"c"_s, Inline}}},
        {u"```\n$a$ never closed"_s, {}},
        {u"Text\n\n    $a$ is code\n\n$d$"_s, {{u"$d$"_s, u"d"_s, Inline}}},
        // Indented text in a list is the item's, not code.
        {u"- item\n\n    more $e$"_s, {{u"$e$"_s, u"e"_s, Inline}}},
    };
    for (const auto& [markdown, expected] : cases) {
        // Vectors compare in order, so a missing, extra or misplaced formula fails its row, and
        // the remaining rows still run.
        EXPECT_EQ(found(markdown), expected) << markdown.toStdString();
    }
}

} // namespace
} // namespace orvel
