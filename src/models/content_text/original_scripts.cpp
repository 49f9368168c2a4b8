#include "models/content_text/original_scripts.h"

#include "models/content_text/html_markup.h"
#include "utils/literals.h"
#include "utils/pattern.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr QStringView placeholder = u"\uE001";

/// Where the bold and italic closing tags, and the white space between them, that follow
/// `position` end.
qsizetype pastClosingEmphasis(const QString& html, qsizetype position) {
    static constexpr QStringView closers[] = {u"</strong>", u"</em>", u"</b>", u"</i>"};
    while (true) {
        qsizetype next = position;
        while (next < html.size() && html.at(next).isSpace()) {
            ++next;
        }
        const QStringView rest = QStringView(html).sliced(next);
        const auto* closer =
            std::ranges::find_if(closers, [&](QStringView tag) { return rest.startsWith(tag); });
        if (closer == std::end(closers)) {
            return position;
        }
        position = next + closer->size();
    }
}

} // namespace

QList<ClosedHtmlElement> originalScriptSpans(const QString& html) {
    // A span with a text direction in its attributes, with the bold and italic tags right around
    // it. The quantifiers that stop at ">" take what they reach, so that a tag which never ends
    // is passed over once.
    static const Pattern directionSpan(uR"((?:<(?:strong|em|b|i)\b[^>]*+>\s*)*)"
                                       uR"(<(span)(?:[^>d]|d(?!irection:\s*(?:ltr|rtl)))*+)"
                                       uR"(direction:\s*(?:ltr|rtl)[^>]*+>)");
    QList<ClosedHtmlElement> spans = closedHtmlElements(html, directionSpan);
    for (ClosedHtmlElement& span : spans) {
        span.end = pastClosingEmphasis(html, span.end);
    }
    return spans;
}

QString markOriginalScriptSpans(const QString& html) {
    return replaceHtmlElements(html, originalScriptSpans(html), [](const ClosedHtmlElement&) {
        return std::optional<QString>(placeholder.toString());
    });
}

QString stripOriginalScripts(const QString& text) {
    static const QString letters = uR"(\u0370-\u03FF\u1F00-\u1FFF\u0590-\u05FF\uFB1D-\uFB4F)"_s;
    static const Pattern originalScriptRun(
        uR"([%1][%1\u0300-\u036F\u2060\u200E\u200F \t\-]*)"_s.arg(letters));
    static const QString punctuation = uR"( \t"\u201C\u201D\u00AB\u00BB()\[\]:;,.\u2013\u2014\-)"_s;
    static const Pattern quotationOnlyLine(uR"(\n[%1]*\uE001[%1\uE001]*(?=\n))"_s.arg(punctuation));
    static const Pattern delimitedQuotation(
        uR"(["\u201C\u00AB(\[][ \t]*\uE001+[ \t]*["\u201D\u00BB)\]])");
    static const Pattern remainingQuotation(uR"([ \t]*\uE001+[ \t]*)");

    QString marked = originalScriptRun.replaceAll(text, placeholder);
    if (!marked.contains(placeholder)) {
        return text;
    }
    marked = quotationOnlyLine.replaceAll(marked, u"\n");
    marked = delimitedQuotation.replaceAll(marked, u"");
    return collapseSpacesAndBlankLines(remainingQuotation.replaceAll(marked, u" "));
}

} // namespace orvel
