/*
 * Takes content HTML apart with patterns instead of a parser. One group of functions reduces
 * markup to plain characters, where block tags have to become line breaks before the tags are
 * removed. The other finds whole elements and swaps them for text: `closedHtmlElements` yields
 * them in ascending order without overlap, which is the order that `replaceHtmlElements` copies
 * by.
 */
#include "models/content_text/html_markup.h"

#include "utils/literals.h"

#include <QHash>

#include <limits>

namespace orvel {
namespace {

/// Where `needle` next stands at or after positions that only grow, searched for again only
/// once the position has passed the place found.
class NextOccurrence {
public:
    // Only a pointer to the text is kept, so the text must outlive this object.
    NextOccurrence(const QString& text, QString needle, Qt::CaseSensitivity caseSensitivity)
        : _text(&text), _needle(std::move(needle)), _caseSensitivity(caseSensitivity) {}

    [[nodiscard]] qsizetype from(qsizetype position) {
        // A find at 40 from position 10 answers for 10 to 40 without a new search. A failed search
        // leaves -1, which then holds for each later position, since nothing further on can match
        // either.
        if (position < _searchedFrom || (_found >= 0 && position > _found)) {
            _searchedFrom = position;
            _found = _text->indexOf(_needle, position, _caseSensitivity);
        }
        return _found;
    }

private:
    const QString* _text;
    QString _needle;
    Qt::CaseSensitivity _caseSensitivity;
    /// Nothing searched yet.
    qsizetype _searchedFrom = std::numeric_limits<qsizetype>::max();
    qsizetype _found = -1;
};

} // namespace

QString breakLinesAtBlockTags(QString html) {
    // The order matters: "a</p> <p>b" becomes two line breaks through the first pattern. If the
    // single closing tags went first, the pair would be gone and only one break would be left.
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
    // As a browser reads it, a "<" opens a tag only before a letter, "/", "!" or "?", and a tag
    // holds no other "<": "3 < 5" and "<<b>" keep their "<" as text, and no words after it are
    // lost.
    static const Pattern tag(u"<[A-Za-z/!?][^<>]*>");
    return tag.replaceAll(html, u"");
}

QString escapeStrayTagOpeners(const QString& html) {
    // The lookahead repeats the tag pattern of `removeHtmlTags`; the two must change together, or
    // a "<" could be neither escaped nor removed as intended.
    static const Pattern stray(u"<(?![A-Za-z/!?][^<>]*>)");
    return stray.replaceAll(html, u"&lt;");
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
    // Decoding first would turn "&lt;b&gt;" into a tag, and the removal would then lose text that
    // was meant to be read.
    return decodeBasicHtmlEntities(removeHtmlTags(html));
}

QString collapseSpacesAndBlankLines(const QString& text) {
    static const Pattern spaces(u" {2,}");
    static const Pattern blankLines(uR"(\n{3,})");
    return blankLines.replaceAll(spaces.replaceAll(text, u" "), u"\n\n");
}

QList<ClosedHtmlElement> closedHtmlElements(const QString& html, const Pattern& opening,
                                            HtmlClosingRules rules) {
    QList<ClosedHtmlElement> elements;
    QHash<QString, NextOccurrence> closings;
    NextOccurrence lineBreak(html, u"\n"_s, Qt::CaseSensitive);
    qsizetype cursor = 0;
    for (const Pattern::Match& match : opening.allMatches(html)) {
        // In "<b>x<b>y</b>" the first opening takes the closing tag and sets the cursor to 12, so
        // the second opening, at 4, is passed over as part of its inner HTML.
        if (match.capturedStart() < cursor) {
            continue;
        }
        const QString tag = match.captured(1);
        const QString name = rules.caseSensitivity == Qt::CaseInsensitive ? tag.toLower() : tag;
        auto closing = closings.find(name);
        if (closing == closings.end()) {
            // One searcher serves all openings of a name. When case is ignored the key is in lower
            // case, so "<B>" and "<b>" share it.
            closing = closings.insert(
                name, NextOccurrence(html, u"</"_s + tag + u'>', rules.caseSensitivity));
        }
        const qsizetype innerStart = match.capturedEnd();
        const qsizetype close = closing->from(innerStart);
        if (close < 0) {
            continue;
        }
        // The cursor stays where it was, so a later opening on the line of the closing tag can
        // still claim that tag.
        if (const qsizetype lineEnd = lineBreak.from(innerStart);
            rules.withinLine && lineEnd >= 0 && lineEnd < close) {
            continue;
        }
        // The 3 counts the "</" and ">" around the name.
        cursor = close + tag.size() + 3;
        elements.append({.opening = match,
                         .tag = tag,
                         .innerHtml = html.mid(innerStart, close - innerStart),
                         .begin = match.capturedStart(),
                         .end = cursor});
    }
    return elements;
}

QString replaceHtmlElements(
    const QString& html, const QList<ClosedHtmlElement>& elements,
    const std::function<std::optional<QString>(const ClosedHtmlElement&)>& replacement) {
    QString replaced;
    qsizetype copied = 0;
    for (const ClosedHtmlElement& element : elements) {
        if (element.begin < copied) {
            continue;
        }
        // Without a replacement `copied` does not move, so the element's own text goes along with
        // the next stretch copied.
        if (const auto text = replacement(element)) {
            replaced += QStringView(html).sliced(copied, element.begin - copied);
            replaced += *text;
            copied = element.end;
        }
    }
    return copied == 0 ? html : replaced + html.sliced(copied);
}

} // namespace orvel
