#include "views/helper_chat/helper_answer_blocks.h"

#include "services/assist/ai_service.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/markdown/markdown_text.h"
#include "views/markdown/math_spans.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace orvel {
namespace {

/// Of each level of a list or indent.
constexpr int indentStep = 24;
/// Above and below a block of paragraphs, which a list item or quotation follows.
constexpr int paragraphSpace = 8;
/// Paragraphs of one look are joined while their block is shorter than this: a block that is
/// longer is laid out on a worker.
constexpr qsizetype joinedLength = charactersListedAtOnce;
/// Beyond this many blocks, or this many characters in blocks short enough to be laid out on the
/// window's thread, the answer shows as plain paragraphs: each width would otherwise cost the
/// window more than a frame.
constexpr qsizetype mostBlocks = 200;
constexpr qsizetype mostCharactersInPlace = charactersListedAtOnce;
/// Of the parts that an answer is read in.
constexpr qsizetype partLength = charactersListedAtOnce;

/// One block of the document, in the looks that the answer shows it with.
struct Piece {
    QList<SentenceSpan> spans;
    QString marker;
    int indent = 0;
    bool quoted = false;
    bool code = false;
    bool tableRow = false;
    bool heading = false;
    bool rightToLeft = false;
    qsizetype length = 0;
};

/// Adds `text` in `style` to the end of `spans`, as part of the last span where it looks alike: a
/// text is laid out faster in fewer spans.
void addSpan(QList<SentenceSpan>& spans, const QString& text, const TextStyle& style) {
    if (!spans.isEmpty() && spans.last().style == style) {
        spans.last().text += text;
    } else {
        spans.append({.text = text, .style = style});
    }
}

void addSpans(QList<SentenceSpan>& spans, const QList<SentenceSpan>& added) {
    for (const SentenceSpan& span : added) {
        addSpan(spans, span.text, span.style);
    }
}

TextStyle styleOf(const QTextCharFormat& format, const TextStyle& base, bool strong, bool code) {
    TextStyle style = base;
    if (strong || format.fontWeight() >= QFont::DemiBold) {
        style = style.bold();
    }
    if (format.fontItalic()) {
        style = style.italic();
    }
    if (format.fontStrikeOut()) {
        style = style.struckOut();
    }
    if (code || format.fontFixedPitch()) {
        style = style.monospace();
    }
    if (format.isAnchor()) {
        style = style.colored(colors::primary).underlined();
    }
    return style;
}

QString markerOf(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.marker() == QTextBlockFormat::MarkerType::Checked) {
        return u"\u2611"_s;
    }
    if (format.marker() == QTextBlockFormat::MarkerType::Unchecked) {
        return u"\u2610"_s;
    }
    const QTextList& list = *block.textList();
    switch (list.format().style()) {
    case QTextListFormat::ListDisc:
        return u"\u2022"_s;
    case QTextListFormat::ListCircle:
        return u"\u25E6"_s;
    case QTextListFormat::ListSquare:
        return u"\u25AA"_s;
    default:
        return list.itemText(block);
    }
}

/// Adds `text` to `piece` in `style`, with each formula that stands in it as its source.
void addText(Piece& piece, const QString& text, const TextStyle& style,
             const StoodInMarkdown& stood, const QString& markdown) {
    qsizetype from = 0;
    const auto add = [&piece](QString part, const TextStyle& look) {
        if (part.isEmpty()) {
            return;
        }
        // A line broken within a paragraph breaks the shown one too, and is copied as a new line.
        part.replace(QChar::LineSeparator, u'\n');
        piece.length += part.size();
        addSpan(piece.spans, part, look);
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const auto formula = formulaStoodFor(text[at]);
        if (!formula || *formula >= stood.formulas.size()) {
            continue;
        }
        add(text.sliced(from, at - from), style);
        const MathSpan& span = stood.formulas[*formula];
        add(markdown.sliced(span.start, span.length), style.monospace());
        from = at + 1;
    }
    add(text.sliced(from), style);
}

Piece pieceOf(const QTextBlock& block, const TextStyle& base, const StoodInMarkdown& stood,
              const QString& markdown) {
    const QTextBlockFormat format = block.blockFormat();
    Piece piece{.quoted = format.intProperty(QTextFormat::BlockQuoteLevel) > 0,
                .code = format.hasProperty(QTextFormat::BlockCodeFence) ||
                        format.hasProperty(QTextFormat::BlockCodeLanguage) ||
                        format.nonBreakableLines()};
    piece.heading = format.headingLevel() > 0;
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextCharFormat look = fragment.fragment().charFormat();
        // An image is never loaded: its description stands for it.
        const QString text = look.isImageFormat() ? look.stringProperty(QTextFormat::ImageAltText)
                                                  : fragment.fragment().text();
        addText(piece, text, styleOf(look, base, piece.heading, piece.code), stood, markdown);
    }
    const QTextList* list = block.textList();
    if (list) {
        piece.marker = markerOf(block);
    }
    const int level = list ? std::max(list->format().indent(), 1) - 1 : format.indent();
    piece.indent = std::min(level, mostListLevels) * indentStep;
    QString text;
    for (const SentenceSpan& span : piece.spans) {
        text += span.text;
    }
    piece.rightToLeft = text.isRightToLeft();
    return piece;
}

/// The blocks of the document, the cells of a table's row joined by tabs.
QList<Piece> piecesOf(const QTextDocument& document, const TextStyle& base,
                      const StoodInMarkdown& stood, const QString& markdown) {
    QList<Piece> pieces;
    std::pair<const QTextTable*, int> lastRow{nullptr, -1};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Piece piece = pieceOf(block, base, stood, markdown);
        const QTextTable* table = QTextCursor(block).currentTable();
        const std::pair row{table, table ? table->cellAt(block.position()).row() : -1};
        if (table && row == lastRow) {
            Piece& joined = pieces.last();
            addSpan(joined.spans, u"\t"_s, base);
            addSpans(joined.spans, piece.spans);
            joined.length += 1 + piece.length;
            continue;
        }
        lastRow = row;
        piece.tableRow = table != nullptr;
        // A row's first cell may be empty, and the row still goes on from it.
        if (piece.length > 0 || table) {
            pieces.append(std::move(piece));
        }
    }
    pieces.removeIf([](const Piece& piece) { return piece.length == 0; });
    return pieces;
}

/// What goes between `last` and `piece` in one block, where they may share one; `flat` as plain
/// paragraphs, whatever their looks.
std::optional<QString> joinedAfter(const Piece& last, const Piece& piece, bool flat) {
    const bool alike = last.marker.isEmpty() && piece.marker.isEmpty() &&
                       last.indent == piece.indent && last.quoted == piece.quoted &&
                       last.rightToLeft == piece.rightToLeft;
    if (!flat && !alike) {
        return std::nullopt;
    }
    // A heading stands on the paragraph that it leads, as in a short answer.
    const bool lines = last.heading || (last.code && piece.code) ||
                       (last.tableRow && piece.tableRow) ||
                       (!last.marker.isEmpty() && !piece.marker.isEmpty());
    return lines ? u"\n"_s : u"\n\n"_s;
}

/// A block being made, and how it would go on the one before it.
struct Made {
    RichBlock block;
    qsizetype length = 0;
    /// Set when it was cut from the one before only by its length.
    std::optional<QString> continues;
};

void join(Made& onto, const QString& between, const QList<SentenceSpan>& spans, qsizetype length,
          const TextStyle& base) {
    addSpan(onto.block.spans, between, base);
    addSpans(onto.block.spans, spans);
    onto.length += between.size() + length;
}

QList<RichBlock> blocksOf(const QList<Piece>& pieces, const TextStyle& base, bool flat) {
    std::vector<Made> made;
    const Piece* last = nullptr;
    for (const Piece& piece : pieces) {
        QList<SentenceSpan> spans = piece.spans;
        if (flat && !piece.marker.isEmpty()) {
            spans.prepend({.text = piece.marker + u' ', .style = base});
        }
        const auto between = last ? joinedAfter(*last, piece, flat) : std::nullopt;
        last = &piece;
        if (between && made.back().length < joinedLength) {
            join(made.back(), *between, spans, piece.length, base);
            continue;
        }
        const int space = piece.marker.isEmpty() || flat ? paragraphSpace : 2;
        made.push_back({.block = {.spans = std::move(spans),
                                  .spaceAbove = space,
                                  .spaceBelow = space,
                                  .indent = flat ? 0 : piece.indent,
                                  .quoted = !flat && piece.quoted,
                                  .marker = flat ? QString() : piece.marker,
                                  .markerStyle = base},
                        .length = piece.length,
                        .continues = between});
    }
    // The rest of a long run of paragraphs goes on the block before it, so that it too is laid
    // out on a worker.
    QList<RichBlock> blocks;
    for (std::size_t index = 0; index < made.size(); ++index) {
        Made& block = made[index];
        const bool isRest = index + 1 == made.size() || !made[index + 1].continues;
        if (isRest && block.continues && block.length < joinedLength) {
            join(made[index - 1], *block.continues, block.block.spans, block.length, base);
            blocks.last() = std::move(made[index - 1].block);
            continue;
        }
        blocks.append(block.block);
    }
    // Flush with the bubble's edges, as the formatted answer is.
    if (!blocks.isEmpty()) {
        blocks.first().spaceAbove = 0;
        blocks.last().spaceBelow = 0;
    }
    return blocks;
}

/// The text of `block`, as a reader hears it and as it is copied: its spans have no icons.
QString textOf(const RichBlock& block) {
    QString text;
    for (const SentenceSpan& span : block.spans) {
        text += span.text;
    }
    return text;
}

qsizetype lengthOf(const RichBlock& block) {
    qsizetype length = 0;
    for (const SentenceSpan& span : block.spans) {
        length += span.text.size();
    }
    return length;
}

/// Whether the window would lay out too much of `blocks` itself, or make too many of them.
bool costsTheWindow(const QList<RichBlock>& blocks) {
    qsizetype inPlace = 0;
    for (const RichBlock& block : blocks) {
        const qsizetype length = lengthOf(block);
        inPlace += length <= joinedLength ? length : 0;
    }
    return blocks.size() > mostBlocks || inPlace > mostCharactersInPlace;
}

/// Whether `line` opens or closes a fenced code block.
bool isFence(QStringView line) {
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

/// Where the part of `markdown` that starts at `from` ends: at the first blank line outside a
/// fenced code block once it holds `length` characters, or where a line starts once it holds
/// twice as many, as in a long list; at the end when neither comes.
qsizetype partEnd(QStringView markdown, qsizetype from, qsizetype length) {
    bool fenced = false;
    for (qsizetype start = from; start < markdown.size();) {
        const qsizetype newline = markdown.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? markdown.size() : newline + 1;
        const QStringView line = markdown.sliced(start, end - start);
        fenced = fenced != isFence(line);
        const qsizetype held = end - from;
        if (!fenced && ((held >= length && isBlank(line)) || held >= 2 * length)) {
            return end;
        }
        start = end;
    }
    return markdown.size();
}

} // namespace

bool showsAsBlocks(const QString& answer) {
    return answer.size() > longAnswerLength &&
           (answer.size() > assistantAnswerLimit || findMath(answer).empty());
}

AnswerBlocks answerBlocks(const QString& markdown, const TextStyle& style,
                          const std::atomic<bool>* stopped) {
    const StoodInMarkdown stood = standInForFormulas(markdown);
    // Read a part at a time: the reader takes time that grows with the square of a list's length,
    // and a worker that is no longer needed stops between parts.
    QList<Piece> pieces;
    for (qsizetype from = 0; from < stood.source.size() && !(stopped && *stopped);) {
        const qsizetype end = partEnd(stood.source, from, partLength);
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        readAnswerMarkdown(document, stood.source.sliced(from, end - from));
        pieces.append(piecesOf(document, style, stood, markdown));
        from = end;
    }
    AnswerBlocks made{.blocks = blocksOf(pieces, style, false)};
    if (costsTheWindow(made.blocks)) {
        made.blocks = blocksOf(pieces, style, true);
    }
    QStringList texts;
    texts.reserve(made.blocks.size());
    for (const RichBlock& block : made.blocks) {
        texts.append(textOf(block));
    }
    made.plainText = texts.join(u'\n');
    return made;
}

QString answerOpening(const QString& markdown) {
    const qsizetype end = partEnd(markdown, 0, answerOpeningLength);
    // A line or a block of code that runs on for megabytes is cut where it must be, but not inside
    // a pair of surrogates.
    constexpr qsizetype longest = 4 * answerOpeningLength;
    if (end <= longest) {
        return markdown.first(end);
    }
    return markdown.first(longest - (markdown[longest].isLowSurrogate() ? 1 : 0));
}

} // namespace orvel
