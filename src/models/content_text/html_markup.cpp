#include "models/content_text/html_markup.h"

#include "utils/literals.h"
#include "utils/pattern.h"

namespace orvel {

QString breakLinesAtBlockTags(QString html) {
    static const std::pair<Pattern, QStringView> breaks[] = {
        {Pattern(uR"(</p>\s*<p>)", {.ignoreCase = true}), u"\n\n"},
        {Pattern(uR"(<br\s*/?>)", {.ignoreCase = true}), u"\n"},
        {Pattern(uR"(<h[1-6]\b[^>]*>)", {.ignoreCase = true}), u"\n\n"},
        {Pattern(uR"(</h[1-6]>)", {.ignoreCase = true}), u"\n\n"},
        {Pattern(uR"(</(p|div|li)>)", {.ignoreCase = true}), u"\n"},
    };
    for (const auto& [tag, lineBreak] : breaks) {
        html = tag.replaceAll(html, lineBreak);
    }
    return html;
}

QString removeHtmlTags(const QString& html) {
    static const Pattern tag(u"<[^>]*>");
    return tag.replaceAll(html, u"");
}

QString decodeBasicHtmlEntities(QString text) {
    // The ampersand goes first, so that content which was escaped twice reads well too.
    text.replace(u"&amp;"_s, u"&"_s)
        .replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&apos;"_s, u"'"_s)
        .replace(u"&#39;"_s, u"'"_s)
        .replace(u"&nbsp;"_s, u" "_s);
    return text;
}

QString htmlCharacters(const QString& html) {
    return decodeBasicHtmlEntities(removeHtmlTags(html));
}

QString collapseSpacesAndBlankLines(const QString& text) {
    static const Pattern spaces(u" {2,}");
    static const Pattern blankLines(uR"(\n{3,})");
    return blankLines.replaceAll(spaces.replaceAll(text, u" "), u"\n\n");
}

} // namespace orvel
