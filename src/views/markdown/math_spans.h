#pragma once

#include "views/markdown/math_graphic.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvel {

/// A formula in Markdown, with the delimiters that mark it.
struct MathSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QString tex;
    MathLayout layout = MathLayout::Inline;

    bool operator==(const MathSpan&) const = default;
};

/// The formulas of `markdown`, in order: $…$ and \(…\) within a line, $$…$$ and \[…\] displayed.
/// Code spans and code blocks hold none, and no formula runs on past a blank line. A single `$`
/// opens only before a non-space and closes only after one and before no digit, so prices stay
/// prices; `\$` is a dollar.
[[nodiscard]] std::vector<MathSpan> findMath(const QString& markdown);

/// Markdown whose formulas each stand as one character, so that a Markdown reader takes nothing in
/// their TeX for Markdown.
struct StoodInMarkdown {
    QString source;
    /// The formulas that stand in `source`, in order.
    std::vector<MathSpan> formulas;
};

/// `markdown` with its formulas, as many as there are characters to stand for them, each replaced
/// by `formulaStandIn` of its index. The text's own characters of that range, which have no agreed
/// picture, become replacement characters.
[[nodiscard]] StoodInMarkdown standInForFormulas(const QString& markdown);
/// The character that stands for the formula at `index` in the source.
[[nodiscard]] QChar formulaStandIn(std::size_t index);
/// The index of the formula that `unit` stands for, if it stands for one.
[[nodiscard]] std::optional<std::size_t> formulaStoodFor(QChar unit);

} // namespace orvel
