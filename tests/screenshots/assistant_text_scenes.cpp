/*
 * Shows one assistant reply with headings, steps, code and formulas, and takes its picture once
 * the formulas are typeset. The text is chosen by the interface's language, and the scene throws
 * if the formulas stay in their source form.
 */
#include "screenshots/scene.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/markdown/markdown_text.h"

#include <QTextDocument>

namespace orvel::test {
namespace {

// A raw string, so the backslashes reach the renderer as written. The prices at the end also use
// dollar signs, but enclose no formula.
constexpr auto englishReply = uR"md(## The short answer

Half of the field is $\frac{1}{2}$ of its area, and each side of a square of area $A$ is

$$s = \sqrt{A}$$

### Steps

1. Measure the area $A$ in $\text{m}^2$.
2. Take the root, with $\alpha_1^2 + \beta$ for the border.

Copy `area = side ** 2` into the workbook. It costs $5 and $6.)md";

constexpr auto arabicReply = uR"md(## الجواب المختصر

نصف الحقل هو $\frac{1}{2}$ من مساحته، وضلع مربع مساحته $A$ هو

$$s = \sqrt{A}$$

### الخطوات

1. قِس المساحة $A$ بالمتر المربع.
2. خذ الجذر، مع $\alpha_1^2 + \beta$ للحافة.

انسخ `area = side ** 2` إلى المصنف.)md";

const Scene reply("assistant-math", [](TestApp& app, const Shoot& shoot) {
    // Any locale whose name does not begin with "en" gets the Arabic reply.
    const bool english = app.l10n().localeName().startsWith(u"en"_s);
    auto* text =
        new MarkdownText({.text = QStringView(english ? englishReply : arabicReply).toString()});
    app.show(new ScrollColumn({.padding = {16, 16}, .maxWidth = readingWidth}, {text}));
    // Every formula has a backslash in its source, and the rest of the reply none.
    const auto typeset = [text] { return !text->document()->toPlainText().contains(u'\\'); };
    if (!waitUntil(typeset)) {
        throw std::runtime_error("The formulas were never typeset");
    }
    app->settle();
    shoot(u"assistant-math"_s);
});

} // namespace
} // namespace orvel::test
