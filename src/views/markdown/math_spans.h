#pragma once

#include "views/markdown/math_graphic.h"

#include <QString>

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

} // namespace orvel
