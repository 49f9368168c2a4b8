/*
 * Turns notes HTML into blocks of styled text and link parts for display. `notesBlocks` takes the
 * top-level blocks found by `notesHtmlBlocks`, gives them a base style and spacing, and passes the
 * inner HTML of paragraphs, quotations and list items to `notesInlineParts`. That function cuts
 * the HTML at its tags and feeds text and tags in order to an `InlineWalk`, which keeps a stack of
 * styles and gathers the label of an open link. Links are resolved when their tag opens and become
 * parts when it closes. Callers may run this on a worker, so the resolvers in `NotesLinks` must
 * suit the calling thread.
 */
#include "views/content_views/notes_rich_parts.h"

#include "models/content_text/html_markup.h"
#include "models/content_text/passage_reference.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"
#include "views/content_views/notes_html_blocks.h"

namespace orvel {
namespace {

// Multiplied by the level, so the deepest paragraph indent is 8 * 16 = 128.
constexpr int indentPerLevel = 16;
/// Content indents by a few levels; more would push the text out of a narrow card.
constexpr int deepestIndentLevel = 8;
// The scales apply to the style around the tag, not to the body size, so nesting multiplies them:
// a footnote inside a superscript is 0.75 * 0.85 = 0.6375 of the base size.
constexpr double superscriptScale = 0.75;
constexpr double footnoteScale = 0.85;
constexpr double footnoteOpacity = 0.6;
constexpr int listIndent = 8;
constexpr int listPadding = 2;

const TextStyle& bodyStyle() {
    static const TextStyle style = type::bodyMedium;
    return style;
}

/// Markup that content writes escaped is removed, not shown, unless it is the words of a person.
QString decodeText(const QString& text, bool escapedMarkupIsText) {
    // Tags are removed after decoding because escaped markup looks like a tag only then:
    // "&lt;b&gt;word" becomes "<b>word" and then "word".
    const QString decoded = decodeBasicHtmlEntities(text);
    return escapedMarkupIsText ? decoded : removeHtmlTags(decoded);
}

// Real tags go first, while escaped ones are still entities. Decoding first would make the two
// indistinguishable, and a person's typed "<b>" would be lost even with `escapedMarkupIsText`.
QString stripTags(const QString& html, bool escapedMarkupIsText) {
    return decodeText(removeHtmlTags(html), escapedMarkupIsText);
}

// `attribute` must have a capture group around the value. An attribute that is present but empty
// gives an empty string, not none.
std::optional<QString> quotedAttribute(const QString& attributes, const Pattern& attribute) {
    if (const auto match = attribute.firstMatch(attributes)) {
        return match->captured(1);
    }
    return std::nullopt;
}

std::optional<QString> hrefOf(const QString& attributes) {
    // Accepts single or double quotes and spaces around the equals sign, and ends the address at
    // the first quote of either kind.
    static const Pattern href(uR"re(href\s*=\s*["']([^"']*)["'])re", {.ignoreCase = true});
    if (const auto match = href.firstMatch(attributes)) {
        return match->captured(1).trimmed();
    }
    return std::nullopt;
}

// A span of another kind, or of none, keeps the style around it; the caller still pushes that
// style so the closing tag has one to pop.
TextStyle spanStyle(const QString& attributes, const TextStyle& base) {
    static const Pattern spanKindAttribute(uR"re(data-bnType="([^"]*)")re");
    const QString kind = quotedAttribute(attributes, spanKindAttribute).value_or(QString());
    if (kind == u"footnote") {
        return base.sized(base.size * footnoteScale).colored(faded(base.color, footnoteOpacity));
    }
    if (kind == u"implied") {
        return base.italic();
    }
    return base;
}

TextStyle linkStyle(const TextStyle& base, const QColor& color) {
    return base.semiBold().colored(color).underlined();
}

/// Follows a tag of the kind that opened a link, which the link's label may nest, `depth` deep so
/// far. Says whether it closed the link's own tag.
bool closesLink(int& depth, bool closing) {
    // The opening tag itself counts as 1. For a span link with a span nested in it, the depth runs
    // 1, 2, 1, 0, and only the last closing tag ends the link.
    depth += closing ? -1 : 1;
    return depth == 0;
}

/// Walks the inline tags of one block, routing its text into parts or into the label of the
/// link that is open.
class InlineWalk {
public:
    InlineWalk(const TextStyle& base, const NotesLinks& links, bool escapedMarkupIsText)
        : _links(links), _escapedMarkupIsText(escapedMarkupIsText) {
        // The base style stays at the bottom of the stack for the whole walk, so `_styles.back()`
        // is valid everywhere.
        _styles.append(base);
    }

    void text(const QString& raw) {
        const QString decoded = decodeText(raw, _escapedMarkupIsText);
        if (decoded.isEmpty()) {
            return;
        }
        // Text inside a link is collected as one label and becomes a part when the link closes, so
        // that the whole label is one tap target.
        if (_resourceDepth > 0) {
            _resourceLabel += decoded;
        } else if (_passageDepth > 0) {
            _passageLabel += decoded;
        } else {
            _parts.append(SentenceTextPart{decoded, _styles.back()});
        }
    }

    void tag(bool closing, const QString& name, const QString& attributes) {
        // While a link is open, tags other than its own kind are ignored: they push no style, and
        // their closing tags must not pop one. A second link cannot open inside it either, so at
        // most one of the two depths is above zero.
        if (_resourceDepth > 0) {
            if (name == u"span" && closesLink(_resourceDepth, closing)) {
                emitResourceLink();
            }
            return;
        }
        if (_passageDepth > 0) {
            if (name == u"a" && closesLink(_passageDepth, closing)) {
                emitPassageLink();
            }
            return;
        }
        if (closing) {
            // Closing tags pop by count, not by name, which relies on `open` pushing one style for
            // every tag that does not start a link. The check keeps a stray closing tag from
            // removing the base style.
            if (_styles.size() > 1) {
                _styles.removeLast();
            }
            return;
        }
        open(name, attributes);
    }

    // A link left open at the end of the block still gives its label, which would otherwise be
    // lost. The parts are moved out, so call this once, after the last text.
    QList<SentenceRichPart> finish() {
        if (_resourceDepth > 0) {
            emitResourceLink();
        }
        if (_passageDepth > 0) {
            emitPassageLink();
        }
        return std::move(_parts);
    }

private:
    void open(const QString& name, const QString& attributes) {
        const TextStyle base = _styles.back();
        if (name == u"a") {
            const std::optional<QString> target = hrefOf(attributes);
            if (target && _links.passages && isShortLinkAddress(*target, _links.shortLinkHost)) {
                // A miss falls through to the plain style below, and the walk goes on into the
                // label. The pass that merely notes addresses resolves nothing, so it takes this
                // path and also sees references nested in the label.
                const auto hit = _links.passages->resolve(*target);
                if (hit && hit->kind != LocalReferenceKind::none) {
                    _pendingHit = hit;
                    // No style is pushed here, since the matching closing tag goes to `closesLink`
                    // and pops none.
                    _passageDepth = 1;
                    return;
                }
            }
            // A link that cannot be opened still stands out from the text.
            _styles.append(base.semiBold());
        } else if (name == u"span") {
            if (const auto span = parseResourceReferenceAttrs(attributes)) {
                // A reference that resolves to nothing still opens a link, so its label is
                // gathered and then shown as ordinary text by `emitResourceLink`.
                _pendingEntry = _links.resources ? _links.resources->resolve(*span) : std::nullopt;
                _resourceDepth = 1;
                return;
            }
            _styles.append(spanStyle(attributes, base));
        } else if (name == u"strong" || name == u"b") {
            _styles.append(base.bold());
        } else if (name == u"em" || name == u"i") {
            _styles.append(base.italic());
        } else if (name == u"u") {
            _styles.append(base.underlined());
        } else if (name == u"sup") {
            _styles.append(base.sized(base.size * superscriptScale));
        } else {
            // An unknown tag pushes a copy of the current style, so that its closing tag does not
            // pop the style of an outer tag.
            _styles.append(base);
        }
    }

    void emitPassageLink() {
        // Label and target are cleared before the early return, so that an empty link leaves
        // nothing behind for the next one.
        const QString label = std::exchange(_passageLabel, {});
        const std::optional<LocalReferenceHit> hit = std::exchange(_pendingHit, std::nullopt);
        if (label.isEmpty()) {
            return;
        }
        if (!hit || hit->kind == LocalReferenceKind::none || !_links.passages) {
            _parts.append(SentenceTextPart{label, _styles.back().semiBold()});
            return;
        }
        // The tap handler holds its own copies of the callback and the target, because the part
        // outlives this walk.
        _parts.append(SentenceWidgetPart{
            .text = label,
            .style = linkStyle(_styles.back(), _links.linkColor),
            .onTap = [open = _links.passages->open, target = *hit] { open(target); }});
    }

    void emitResourceLink() {
        const QString label = std::exchange(_resourceLabel, {});
        const std::optional<DictionaryEntry> entry = std::exchange(_pendingEntry, std::nullopt);
        if (label.isEmpty()) {
            return;
        }
        if (!entry || !_links.resources) {
            _parts.append(SentenceTextPart{label, _styles.back()});
            return;
        }
        _parts.append(SentenceWidgetPart{
            .text = label,
            .style = linkStyle(_styles.back(), _links.linkColor),
            .onTap = [open = _links.resources->open, target = *entry] { open(target); }});
    }

    // A reference: the caller's links must outlive the walk.
    const NotesLinks& _links;
    bool _escapedMarkupIsText;
    QList<TextStyle> _styles;
    QList<SentenceRichPart> _parts;
    int _resourceDepth = 0;
    int _passageDepth = 0;
    QString _resourceLabel;
    QString _passageLabel;
    std::optional<DictionaryEntry> _pendingEntry;
    std::optional<LocalReferenceHit> _pendingHit;
};

struct HeadingLook {
    TextStyle style;
    int above;
    int below;
};

// None means the tag is no heading, which is how `notesBlocks` tells them apart.
std::optional<HeadingLook> headingLook(const QString& tag) {
    if (tag == u"h1") {
        return HeadingLook{type::titleLarge, 14, 6};
    }
    if (tag == u"h2" || tag == u"h3") {
        return HeadingLook{type::titleMedium, 12, 4};
    }
    if (tag == u"h4") {
        return HeadingLook{type::titleSmall, 10, 2};
    }
    if (tag == u"h5") {
        return HeadingLook{bodyStyle().italic(), 8, 2};
    }
    return std::nullopt;
}

/// The start padding of a paragraph, from its "data-indent" level.
int paragraphIndent(const QString& attributes) {
    static const Pattern indentAttribute(uR"re(data-indent="(\d+)")re");
    const QString level = quotedAttribute(attributes, indentAttribute).value_or(QString());
    // A missing level gives 0. The pattern admits digits alone, so a level that cannot be parsed
    // is taken as too large and gets the deepest indent. Level 3 gives 48; level 12 is capped at 8
    // and gives 128.
    const int levels = std::min(parseInt(level).value_or(level.isEmpty() ? 0 : deepestIndentLevel),
                                deepestIndentLevel);
    return levels * indentPerLevel;
}

/// "a" to "z", then "aa", "ab" and on, so that no two items of a long list share a letter.
QString lowerAlphaNumber(int index) {
    constexpr int letters = 26;
    QString number;
    // There is no zero digit, hence the `rest - 1` in both places. Index 25 gives "z"; index 26
    // starts with 27, gives "a", goes on with 26 / 26 = 1 and gives "aa"; index 701 gives "zz".
    for (int rest = index + 1; rest > 0; rest = (rest - 1) / letters) {
        number.prepend(QChar(u'a' + (rest - 1) % letters));
    }
    return number;
}

QString listMarker(const QString& tag, const QString& attributes, int index) {
    if (tag == u"ul") {
        return u"•"_s;
    }
    static const Pattern listTypeAttribute(uR"re(type="([^"]*)")re");
    // `index` counts from zero. A list without a type compares unequal here and is numbered "1.",
    // "2." and on.
    if (quotedAttribute(attributes, listTypeAttribute) == u"a") {
        return lowerAlphaNumber(index) + u'.';
    }
    return QString::number(index + 1) + u'.';
}

} // namespace

QList<SentenceRichPart> notesInlineParts(const QString& html, const TextStyle& baseStyle,
                                         const NotesLinks& links, bool escapedMarkupIsText) {
    static const Pattern paragraphTags(uR"(</?[pP]\b[^>]*>)");
    static const Pattern lineBreak(uR"(<br\s*/?>)");
    static const Pattern inlineTag(uR"(<(/?)(\w+)\b([^>]*)>)");
    // Both are replaced before the walk, which would take a line break for an opening tag and push
    // a style that no closing tag pops.
    const QString source =
        lineBreak.replaceAll(paragraphTags.replaceAll(html, QStringView()), u"\n");

    InlineWalk walk(baseStyle, links, escapedMarkupIsText);
    qsizetype consumed = 0;
    for (const Pattern::Match& match : inlineTag.allMatches(source)) {
        // The text between the last tag and this one goes first, so that it gets the style in
        // force before the tag changes it.
        walk.text(source.mid(consumed, match.capturedStart() - consumed));
        consumed = match.capturedEnd();
        walk.tag(!match.captured(1).isEmpty(), match.captured(2).toLower(), match.captured(3));
    }
    walk.text(source.mid(consumed));
    QList<SentenceRichPart> parts = walk.finish();
    if (parts.isEmpty()) {
        if (const QString plain = stripTags(html, escapedMarkupIsText); !plain.isEmpty()) {
            parts.append(SentenceTextPart{plain, baseStyle});
        }
    }
    return parts;
}

// Blocks without text are kept too: `otnRichBlocks` pairs this list by index with the starts from
// `notesBlockDisplayStarts`, which has one entry for each list item and each other block. Skipping
// one here would shift the later starts.
QList<NotesBlock> notesBlocks(const QString& html, const NotesLinks& links,
                              bool escapedMarkupIsText) {
    QList<NotesBlock> blocks;
    for (const NotesHtmlBlock& block : notesHtmlBlocks(html)) {
        if (const auto heading = headingLook(block.tag)) {
            const TextStyle style = heading->style.bold().withLeading(1.4);
            QList<SentenceRichPart> parts;
            // A heading is flattened to a single part in one style, so links and inline styles
            // inside it do not show.
            if (const QString text = stripTags(block.innerHtml, escapedMarkupIsText).trimmed();
                !text.isEmpty()) {
                parts.append(SentenceTextPart{text, style});
            }
            blocks.append({.innerHtml = block.innerHtml,
                           .baseStyle = style,
                           .parts = parts,
                           .layout = {.spaceAbove = heading->above, .spaceBelow = heading->below}});
        } else if (block.tag == u"p") {
            const TextStyle style = bodyStyle().withLeading(1.5);
            blocks.append(
                {.innerHtml = block.innerHtml,
                 .baseStyle = style,
                 .parts = notesInlineParts(block.innerHtml, style, links, escapedMarkupIsText),
                 .layout = {.spaceAbove = 3,
                            .spaceBelow = 3,
                            .indent = paragraphIndent(block.attributes)}});
        } else if (block.tag == u"blockquote") {
            const TextStyle style = bodyStyle().italic().withLeading(1.5);
            blocks.append(
                {.innerHtml = block.innerHtml,
                 .baseStyle = style,
                 .parts = notesInlineParts(block.innerHtml, style, links, escapedMarkupIsText),
                 .layout = {.quoted = true}});
        } else {
            // The remaining tags are "ul" and "ol". The list itself gives no block, just its
            // items, so an empty list adds nothing.
            const TextStyle style = bodyStyle().withLeading(1.5);
            const QList<ClosedHtmlElement> items = notesListItems(block.innerHtml);
            for (qsizetype index = 0; index < items.size(); ++index) {
                const QString& inner = items.at(index).innerHtml;
                // The outer edges of the list get double padding: in a list of three, the space
                // above is 4, 2, 2 and the space below 2, 2, 4. A single item is both first and
                // last.
                const bool first = index == 0;
                const bool last = index == items.size() - 1;
                blocks.append({.innerHtml = inner,
                               .baseStyle = style,
                               .parts = notesInlineParts(inner, style, links, escapedMarkupIsText),
                               .layout = {.spaceAbove = listPadding + (first ? listPadding : 0),
                                          .spaceBelow = listPadding + (last ? listPadding : 0),
                                          .indent = listIndent,
                                          .marker = listMarker(block.tag, block.attributes,
                                                               static_cast<int>(index)),
                                          .markerStyle = style}});
            }
        }
    }
    return blocks;
}

} // namespace orvel
