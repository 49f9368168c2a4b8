#pragma once

#include "views/kit/theme/text_block.h"
#include "views/kit/theme/text_style.h"
#include "views/scripture_text/paragraph_format.h"

namespace orvel {

/// How one paragraph of scripture text is set. Lengths are logical pixels, indents from the edge
/// where the text begins.
struct UsfmParagraphStyle {
    TextStyle text;
    /// Of every line.
    double indent = 0;
    /// Added to the first line's; below 0 it hangs, as poetry does.
    double firstLineIndent = 0;
    double endIndent = 0;
    TextAlign alignment = TextAlign::Start;
    /// Between paragraphs the larger of the two spaces is kept.
    double spaceBefore = 0;
    double spaceAfter = 0;
    /// Scripture, whose words have ids and can be selected, as opposed to a title or heading.
    bool isBiblicalText = true;

    /// The usual setting of a paragraph format, sized from `baseStyle`, the style of prose.
    [[nodiscard]] static UsfmParagraphStyle usfmDefaults(const TextStyle& baseStyle,
                                                         ParagraphFormat format);

    bool operator==(const UsfmParagraphStyle&) const = default;
};

} // namespace orvel
