#include "views/content_views/notes_html_blocks.h"

#include "models/content_text/html_text.h"
#include "models/content_text/original_scripts.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {
namespace {

const Pattern& blockOpening() {
    static const Pattern pattern(uR"(<(h[1-5]|p|blockquote|ul|ol)\b([^>]*)>)");
    return pattern;
}

const Pattern& interBlockFiller() {
    static const Pattern pattern(uR"(^(?:[^\S\n]*\n)+)");
    return pattern;
}

bool isList(const QString& tag) {
    return tag == u"ul" || tag == u"ol";
}

QString displayText(const QString& html, bool drop) {
    return htmlToPlainText(html, {.dropOriginalScripts = drop, .forSpeech = false});
}

/// Where each shown block of the HTML ends, in order. Lengths rather than the texts up to them: a
/// list of many items would hold the whole text once for each of them.
QList<qsizetype> blockEnds(const QString& html) {
    QList<qsizetype> ends;
    for (const NotesHtmlBlock& block : notesHtmlBlocks(html)) {
        if (!isList(block.tag)) {
            ends.append(block.end);
            continue;
        }
        const qsizetype innerStart = block.end - block.tag.size() - 3 - block.innerHtml.size();
        for (const ClosedHtmlElement& item : notesListItems(block.innerHtml)) {
            ends.append(innerStart + item.end);
        }
    }
    return ends;
}

/// What `current` adds to `previous`.
QString addedText(const QString& current, const QString& previous) {
    if (current == previous) {
        return {};
    }
    if (!previous.isEmpty() && current.startsWith(previous)) {
        return skipInterBlockFiller(current.mid(previous.size()));
    }
    return current;
}

/// How long the lines of mere horizontal white space at the start of `text` are, as
/// `skipInterBlockFiller` passes them.
qsizetype fillerLength(QStringView text) {
    qsizetype filler = 0;
    for (qsizetype position = 0; position < text.size(); ++position) {
        if (text.at(position) == u'\n') {
            filler = position + 1;
        } else if (!isWhitespace(text.at(position))) {
            break;
        }
    }
    return filler;
}

/// Where a block's text starts, if it can be placed, and how much of the display text the HTML up
/// to the block's end shows, while that is a beginning of it.
struct PlacedBlock {
    std::optional<int> start;
    std::optional<qsizetype> shownUpTo;
};

/// Places the blocks of one text in its display text.
struct BlockPlacing {
    const QString& source;
    QString full;
    bool dropOriginalScripts = false;
    /// The quotations that dropping them leaves out, when it does.
    QList<ClosedHtmlElement> quotations;

    /// Whether `position` falls inside a quotation, whose text a block beside it cannot show
    /// alone as the whole does.
    [[nodiscard]] bool splitsQuotation(qsizetype position) const {
        const auto after =
            std::ranges::upper_bound(quotations, position, {}, &ClosedHtmlElement::begin);
        return after != quotations.begin() && std::prev(after)->begin < position &&
               std::prev(after)->end > position;
    }

    /// A block whose own text stands, past the filler between blocks, where the blocks before it
    /// ended: found by converting the block alone. None when it stands elsewhere.
    [[nodiscard]] std::optional<PlacedBlock> following(qsizetype shownUpTo, qsizetype begin,
                                                       qsizetype end) const {
        if (splitsQuotation(begin) || splitsQuotation(end)) {
            return std::nullopt;
        }
        const QString piece = source.mid(begin, end - begin);
        // After the text of the blocks before it, the block starts a line, and a line of a
        // quotation and punctuation alone is left out whole.
        const QString shown =
            displayText(shownUpTo == 0 ? piece : u'\n' + piece, dropOriginalScripts);
        if (shown.isEmpty()) {
            return PlacedBlock{.start = std::nullopt, .shownUpTo = shownUpTo};
        }
        const qsizetype at =
            shownUpTo == 0 ? 0 : shownUpTo + fillerLength(QStringView(full).sliced(shownUpTo));
        // A quotation dropped from the start of a block leaves the space after it in the text.
        qsizetype text = at;
        while (text < full.size() && full.at(text) != u'\n' && isWhitespace(full.at(text))) {
            ++text;
        }
        if (!QStringView(full).sliced(text).startsWith(shown)) {
            return std::nullopt;
        }
        return PlacedBlock{.start = dropsQuotation(piece) ? std::nullopt
                                                          : std::optional(static_cast<int>(at)),
                           .shownUpTo = text + shown.size()};
    }

    /// Converts all the HTML up to the block's end, and up to the end of the one before, and
    /// takes what the block adds: for a block that the conversion of its own text cannot place.
    [[nodiscard]] PlacedBlock byPrefix(qsizetype begin, qsizetype end) const {
        const QString current = displayText(source.left(end), dropOriginalScripts);
        const QString added =
            addedText(current, displayText(source.left(begin), dropOriginalScripts));
        const QString addedRaw = dropOriginalScripts
                                     ? addedText(displayText(source.left(end), false),
                                                 displayText(source.left(begin), false))
                                     : added;
        const bool stripped = dropOriginalScripts && !addedRaw.isEmpty() &&
                              stripOriginalScripts(addedRaw) != addedRaw;
        const bool beginsFull = full.startsWith(current);
        const bool placed = !added.trimmed().isEmpty() && !stripped && beginsFull;
        return {.start = placed ? std::optional(static_cast<int>(current.size() - added.size()))
                                : std::nullopt,
                .shownUpTo = beginsFull ? std::optional(current.size()) : std::nullopt};
    }

    /// A block of which dropping quotations leaves out a part.
    [[nodiscard]] bool dropsQuotation(const QString& piece) const {
        if (!dropOriginalScripts) {
            return false;
        }
        const QString raw = displayText(piece, false);
        return !raw.isEmpty() && stripOriginalScripts(raw) != raw;
    }
};

} // namespace

QString withoutDivisionTags(const QString& html) {
    static const Pattern divisions(uR"(</?div[^>]*>)");
    return divisions.replaceAll(html, QStringView());
}

qsizetype findClosingTag(const QString& html, const QString& tag, qsizetype position) {
    const QString opening = u'<' + tag;
    const QString closing = u"</"_s + tag + u'>';
    int depth = 1;
    while (position < html.size() && depth > 0) {
        const qsizetype close = html.indexOf(closing, position);
        if (close < 0) {
            return -1;
        }
        // Only up to the closing tag, so that deep nesting is not searched to its end each time.
        const QStringView beforeClose = QStringView(html).first(close);
        for (qsizetype open = beforeClose.indexOf(opening, position); open >= 0;
             open = beforeClose.indexOf(opening, open + opening.size())) {
            const qsizetype after = open + opening.size();
            if (after < html.size() && (html.at(after) == u'>' || html.at(after) == u' ')) {
                ++depth;
            }
        }
        position = close + closing.size();
        if (depth == 1) {
            return close;
        }
        --depth;
    }
    return -1;
}

QList<NotesHtmlBlock> notesHtmlBlocks(const QString& html) {
    QList<NotesHtmlBlock> blocks;
    qsizetype cursor = 0;
    // One search of the whole text: a long note has thousands of blocks. The openings nested in a
    // block are passed over.
    for (const Pattern::Match& match : blockOpening().allMatches(html)) {
        if (match.capturedStart() < cursor) {
            continue;
        }
        const QString tag = match.captured(1);
        const qsizetype innerStart = match.capturedEnd();
        const qsizetype close = findClosingTag(html, tag, innerStart);
        if (close < 0) {
            break;
        }
        cursor = close + tag.size() + 3;
        blocks.append({.tag = tag,
                       .attributes = match.captured(2),
                       .innerHtml = html.mid(innerStart, close - innerStart),
                       .begin = match.capturedStart(),
                       .end = cursor});
    }
    return blocks;
}

QList<ClosedHtmlElement> notesListItems(const QString& listHtml) {
    static const Pattern item(uR"(<(li)\b[^>]*>)");
    return closedHtmlElements(listHtml, item);
}

QString skipInterBlockFiller(const QString& text) {
    if (const auto match = interBlockFiller().firstMatch(text)) {
        return text.mid(match->capturedLength());
    }
    return text;
}

QList<std::optional<int>> notesBlockDisplayStarts(const QString& html, bool dropOriginalScripts) {
    return notesBlockDisplayStarts(html, dropOriginalScripts, std::atomic<bool>(false));
}

QList<std::optional<int>> notesBlockDisplayStarts(const QString& html, bool dropOriginalScripts,
                                                  const std::atomic<bool>& stopped) {
    const QString source = withoutDivisionTags(html);
    const BlockPlacing placing{.source = source,
                               .full = displayText(source, dropOriginalScripts),
                               .dropOriginalScripts = dropOriginalScripts,
                               .quotations = dropOriginalScripts ? originalScriptSpans(source)
                                                                 : QList<ClosedHtmlElement>()};
    QList<std::optional<int>> starts;
    // How much of the display text the blocks so far showed; none once the text up to a block is
    // no beginning of it.
    std::optional<qsizetype> shownUpTo = 0;
    qsizetype begin = 0;
    for (const qsizetype end : blockEnds(source)) {
        if (stopped.load(std::memory_order_relaxed)) {
            break;
        }
        const std::optional<PlacedBlock> following =
            shownUpTo ? placing.following(*shownUpTo, begin, end) : std::nullopt;
        const PlacedBlock block = following ? *following : placing.byPrefix(begin, end);
        starts.append(block.start);
        shownUpTo = block.shownUpTo;
        begin = end;
    }
    return starts;
}

int renderedBlockOrigin(const QString& blockText, int start, const QString& displayText) {
    if (blockText.isEmpty() || start < 0 || start > displayText.size()) {
        return start;
    }
    if (QStringView(displayText).mid(start).startsWith(blockText)) {
        return start;
    }
    const QString rest = displayText.mid(start);
    const QString skipped = skipInterBlockFiller(rest);
    if (skipped.size() == rest.size()) {
        return start;
    }
    const int moved = start + static_cast<int>(rest.size() - skipped.size());
    return skipped.startsWith(blockText) ? moved : start;
}

} // namespace orvel
