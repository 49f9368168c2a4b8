/*
 * Joins lines of scripture into paragraphs, breaks them into rows for a width, and answers where
 * words and characters lie. `setText` builds the paragraphs, word places and plain text; `layOut`
 * must follow before anything that needs rows or rectangles, while plain text offsets need only
 * `setText`. Three kinds of position are in use: a word's index in the whole text, an offset in
 * one paragraph's text, and an offset in the plain text, which also counts chapter numbers and
 * line ends. Word rectangles are worked out per paragraph when first asked for.
 */
#include "views/scripture_text/usfm_text_layout.h"

#include "scripture/verse_key.h"
#include "utils/literals.h"
#include "views/kit/theme/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace orvel {

namespace {

/// Keeps a verse number with the word after it.
constexpr QChar labelSpace = u'\u00A0';
constexpr double markRadius = 4;

// Resolves start and end to a real side, so that `Start` is the right edge in a right-to-left text
// and `End` the left one.
Qt::Alignment alignmentFor(TextAlign align, Qt::LayoutDirection direction) {
    const bool rightToLeft = direction == Qt::RightToLeft;
    switch (align) {
    case TextAlign::Center:
        return Qt::AlignHCenter;
    case TextAlign::End:
        return rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    case TextAlign::Start:
        break;
    }
    return rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

/// Verse numbers are raised and drawn at 0.7 of the text's size: the layout shrinks raised
/// text to two thirds of the size that it is given.
QTextCharFormat verseNumberFormat(const TextStyle& style) {
    QTextCharFormat format;
    // For text of size 20 this asks for 21, which the layout shrinks to 14, 0.7 of the text.
    format.setFont(style.sized(style.size * 0.7 * 1.5).semiBold().font(),
                   QTextCharFormat::FontPropertiesAll);
    format.setForeground(faded(style.color, 0.55));
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    return format;
}

} // namespace

// A paragraph's words are one unbroken run of indexes, because lines join paragraphs in order.
// Without words both `firstWord` and `wordCount` stay 0, and loops over the run do nothing. The
// `QTextLayout` is owned here, so the pointer that `paragraphAtOffset` hands out lasts only until
// the next `setText`.
struct UsfmTextLayout::Paragraph {
    UsfmParagraphStyle style;
    QString text;
    std::unique_ptr<QTextLayout> layout;
    qsizetype firstWord = 0;
    qsizetype wordCount = 0;
    /// The chapter's number, set large where the chapter begins.
    QString dropNumeral;
    QFont dropFont;
    double dropAdvance = 0;
    QPointF dropBaseline;
    double top = 0;
    double height = 0;
    /// Where what it reads begins in the plain text.
    qsizetype textStart = 0;

    /// What it reads before its layout's text: the chapter's number and the space after it.
    [[nodiscard]] qsizetype lead() const {
        // The numeral "12" gives 3: two digits and the space that `setText` writes after them.
        return dropNumeral.isEmpty() ? 0 : dropNumeral.size() + 1;
    }
    /// The box of each character of `dropNumeral` as drawn, and the room after it.
    [[nodiscard]] QList<QRectF> dropBoxes(Qt::LayoutDirection direction) const;
};

// Gives one box for each character that `lead()` counts, so a character's offset in the paragraph
// is also its box's index. With "12" drawn 30 wide from x 0 and a `dropAdvance` of 38, the last
// box is the room from 30 to 38. Right to left, with the digits drawn from 270, the room runs from
// 262 to 270.
QList<QRectF> UsfmTextLayout::Paragraph::dropBoxes(Qt::LayoutDirection direction) const {
    const QFontMetricsF metrics(dropFont);
    const double top = dropBaseline.y() - metrics.ascent();
    const double height = metrics.height();
    QList<QRectF> boxes;
    double x = dropBaseline.x();
    for (const QChar digit : dropNumeral) {
        const double advance = metrics.horizontalAdvance(digit);
        boxes.append({x, top, advance, height});
        x += advance;
    }
    // The room between the number and the lines beside it lies on the side of the text.
    const double drawn = x - dropBaseline.x();
    const double room = dropAdvance - drawn;
    boxes.append({direction == Qt::RightToLeft ? dropBaseline.x() - room : x, top, room, height});
    return boxes;
}

// Defaulted here, because destroying the paragraphs needs the full definition of `Paragraph`,
// which stands above.
UsfmTextLayout::UsfmTextLayout() = default;
UsfmTextLayout::~UsfmTextLayout() = default;

void UsfmTextLayout::setText(const QList<UsfmLine>& lines, const UsfmStyleFor& styleFor,
                             Qt::LayoutDirection direction, const QColor& accent) {
    _paragraphs.clear();
    _words = scriptureWords(lines);
    _indexById.clear();
    _places.clear();
    _places.reserve(_words.size());
    _direction = direction;
    _accent = accent;
    // No longer matches the width of the last layout, so the next `layOut` does its work even when
    // the view kept its size.
    _width = -1;
    // `joinLines` has to come first, as words are placed by the offsets it returns. The layouts
    // are prepared afterwards, when no more lines can be added to a paragraph's text.
    placeWords(joinLines(lines, styleFor));
    _plainText.clear();
    _readParagraphs.clear();
    for (qsizetype index = 0; index < static_cast<qsizetype>(_paragraphs.size()); ++index) {
        Paragraph& paragraph = _paragraphs[index];
        prepareLayout(paragraph);
        // Empty paragraphs are not read and stay out of `_readParagraphs`, which keeps that list
        // sorted by `textStart` for the search in `readParagraphAt`. Chapter 1 opening with "In
        // the" is read as "1 In the" and a line end, 9 characters, so the next paragraph read
        // starts at 9.
        if (!paragraph.text.isEmpty()) {
            paragraph.textStart = _plainText.size();
            if (!paragraph.dropNumeral.isEmpty()) {
                _plainText += paragraph.dropNumeral + labelSpace;
            }
            _plainText += paragraph.text + u'\n';
            _readParagraphs.append(index);
        }
    }
}

UsfmTextLayout::LinePlaces UsfmTextLayout::joinLines(const QList<UsfmLine>& lines,
                                                     const UsfmStyleFor& styleFor) {
    LinePlaces places{.offsets = QList<qsizetype>(lines.size()),
                      .paragraphs = QList<qsizetype>(lines.size())};
    // A verse is numbered at its first line only. Headings are passed over before this is updated,
    // so a verse that goes on after a heading is not numbered again.
    int lastVerseKey = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const UsfmLine& line = lines[index];
        // A `v` line needs a paragraph of scripture to go on in. At the start of the text, or
        // after a heading, it opens its own, styled as the default `m`.
        const bool continues = line.format.continuesParagraph() && !_paragraphs.empty() &&
                               _paragraphs.back().style.isBiblicalText;
        if (!continues) {
            Paragraph& opened = _paragraphs.emplace_back();
            opened.style =
                styleFor(line.format.continuesParagraph() ? ParagraphFormat{} : line.format);
            opened.layout = std::make_unique<QTextLayout>();
        }
        Paragraph& paragraph = _paragraphs.back();
        if (continues && !paragraph.text.isEmpty()) {
            paragraph.text += u' ';
        }
        const VerseAddress address = VerseAddress::fromKey(line.verseKey);
        if (paragraph.style.isBiblicalText && address.verse > 0 && line.verseKey != lastVerseKey) {
            lastVerseKey = line.verseKey;
            numberVerse(paragraph, address);
        }
        // Taken after the joining space and the number were added, so that a word's start in its
        // line can simply be added to it. After "light." the space makes 7 characters and "4" with
        // its space 9, so a word at 3 in the line lies at 9 + 3 = 12 in the paragraph.
        places.offsets[index] = paragraph.text.size();
        places.paragraphs[index] = static_cast<qsizetype>(_paragraphs.size()) - 1;
        paragraph.text += line.text;
    }
    return places;
}

/// A chapter's first verse at the start of a paragraph gets the chapter's number set large; any
/// other verse its number, raised, before its text.
void UsfmTextLayout::numberVerse(Paragraph& paragraph, const VerseAddress& address) {
    if (address.verse == 1 && paragraph.text.isEmpty()) {
        paragraph.dropNumeral = QString::number(address.chapter);
        return;
    }
    // A first verse that begins inside a paragraph has no room for a large number, so the chapter
    // goes into the label, as in "3:1".
    const QString label = address.verse == 1 ? u"%1:%2"_s.arg(address.chapter).arg(address.verse)
                                             : QString::number(address.verse);
    QTextLayout::FormatRange range{.start = static_cast<int>(paragraph.text.size()),
                                   .length = static_cast<int>(label.size()),
                                   .format = verseNumberFormat(paragraph.style.text)};
    // `setFormats` replaces the whole list, so the numbers already in this paragraph are read back
    // and kept.
    QList<QTextLayout::FormatRange> formats = paragraph.layout->formats();
    formats.append(range);
    paragraph.layout->setFormats(formats);
    paragraph.text += label + labelSpace;
}

void UsfmTextLayout::placeWords(const LinePlaces& lines) {
    for (qsizetype index = 0; index < _words.size(); ++index) {
        const ScriptureWord& word = _words[index];
        const qsizetype paragraph = lines.paragraphs[word.line];
        _places.append({.paragraph = paragraph,
                        .start = lines.offsets[word.line] + word.start,
                        .length = word.text.size()});
        // Words past the thousandth of a verse share an id, and `insert` replaces, so `indexOf`
        // finds the last of them.
        _indexById.insert(word.id, index);
        Paragraph& owner = _paragraphs[paragraph];
        if (owner.wordCount++ == 0) {
            owner.firstWord = index;
        }
    }
}

void UsfmTextLayout::prepareLayout(Paragraph& paragraph) const {
    const TextStyle& style = paragraph.style.text;
    paragraph.layout->setText(paragraph.text);
    paragraph.layout->setFont(style.font());
    // Otherwise `QTextLayout` discards most of its work at `endLayout`, and later drawing would
    // have to redo it.
    paragraph.layout->setCacheEnabled(true);
    QTextOption option(alignmentFor(paragraph.style.alignment, _direction));
    option.setTextDirection(_direction);
    option.setWrapMode(wrapModeFor(paragraph.text));
    paragraph.layout->setTextOption(option);
    if (!paragraph.dropNumeral.isEmpty()) {
        // As tall as the capitals of two lines: from the first line's top to the second's
        // baseline.
        const double capital = QFontMetricsF(style.font()).capHeight();
        // Capitals grow in proportion to the size. With size 20, a line height of 30 and capitals
        // of 14, the number must be 44 tall, so its size is 20 × 44 / 14, about 62.9.
        const double size = style.size * (style.lineHeight() + capital) / capital;
        paragraph.dropFont = style.sized(size).bold().font();
        paragraph.dropAdvance =
            QFontMetricsF(paragraph.dropFont).horizontalAdvance(paragraph.dropNumeral) +
            0.4 * style.size;
    }
}

void UsfmTextLayout::layOut(double width) {
    if (width == _width) {
        return;
    }
    _width = width;
    _rows.clear();
    // Rows and rectangles belong to one width. The rectangles are only cleared here, and
    // `ensureRects` fills them for the paragraphs that are asked about.
    _rects.fill(QRectF(), _words.size());
    _rectsReady.fill(false, static_cast<qsizetype>(_paragraphs.size()));
    double y = 0;
    double spaceAfter = 0;
    // Shared by all paragraphs: when the one with the chapter's number is shorter than two lines,
    // the rows of the next must still keep clear of the number.
    Drop drop;
    for (qsizetype index = 0; index < static_cast<qsizetype>(_paragraphs.size()); ++index) {
        Paragraph& paragraph = _paragraphs[index];
        if (index > 0) {
            // The two spaces are not added up: 12 after a title and 20 before a heading leave 20.
            // Nothing is kept above the first paragraph or below the last.
            y += std::max(spaceAfter, paragraph.style.spaceBefore);
        }
        paragraph.top = y;
        layOutParagraph(paragraph, drop);
        y += paragraph.height;
        spaceAfter = paragraph.style.spaceAfter;
    }
    // The number can reach below the last row when little text follows it, and the height must
    // still hold it.
    _height = std::ceil(std::max(y, drop.bottom));
}

void UsfmTextLayout::layOutParagraph(Paragraph& paragraph, Drop& drop) {
    const UsfmParagraphStyle& style = paragraph.style;
    const double pitch = style.text.lineHeight();
    const bool rightToLeft = _direction == Qt::RightToLeft;
    double firstLineIndent = style.firstLineIndent;
    if (!paragraph.dropNumeral.isEmpty()) {
        // The number takes the place of a first line's indent, so an indent of 20 becomes 0, while
        // a hang of -24 stays.
        firstLineIndent = std::min(firstLineIndent, 0.0);
        const double start = std::max(0.0, style.indent + firstLineIndent);
        const QFontMetricsF text(style.text.font());
        // The baseline of the second row, for rows of the usual pitch. With a pitch of 30, a font
        // height of 24 and an ascent of 19, it lies 3 + 19 + 30 = 52 below the paragraph's top.
        const double baseline = paragraph.top + (pitch - text.height()) / 2 + text.ascent() + pitch;
        const double advance =
            QFontMetricsF(paragraph.dropFont).horizontalAdvance(paragraph.dropNumeral);
        paragraph.dropBaseline = {rightToLeft ? _width - start - advance : start, baseline};
        drop = {
            .bottom = paragraph.top + 2 * pitch, .start = start, .width = paragraph.dropAdvance};
    }

    qsizetype nextWord = paragraph.firstWord;
    const qsizetype endWord = paragraph.firstWord + paragraph.wordCount;
    QTextLayout& layout = *paragraph.layout;
    layout.beginLayout();
    double rowTop = paragraph.top;
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        double start = std::max(0.0, style.indent + (index == 0 ? firstLineIndent : 0));
        // Rows that begin above the number's bottom move past it. With a pitch of 30 the bottom is
        // 60, so rows at 0 and 30 move and the one at 60 does not; the half pixel absorbs rounding
        // in the sum of row heights.
        if (rowTop + 0.5 < drop.bottom) {
            start = std::max(start, drop.start + drop.width);
        }
        // Indents wider than the view would leave no width, so at least one pixel remains for the
        // line.
        const double lineWidth = std::max(1.0, _width - start - style.endIndent);
        line.setLineWidth(lineWidth);
        const double natural = line.height();
        // A line taller than the pitch makes its row taller instead of overlapping the next. A
        // lower one is centred: 24 in a pitch of 30 sits 3 below the row's top.
        const double rowPitch = std::max(pitch, natural);
        line.setPosition(
            {rightToLeft ? style.endIndent : start, rowTop + (rowPitch - natural) / 2});

        const qsizetype lineEnd = line.textStart() + line.textLength();
        Row row{.top = rowTop, .bottom = rowTop + rowPitch, .line = index, .firstWord = nextWord};
        // A word belongs to the row in which it begins, even if it is broken over two.
        // `_rows.size()` is the index this row is about to get, since a row that takes a word is
        // appended below.
        while (nextWord < endWord && _places[nextWord].start < lineEnd) {
            _places[nextWord].row = _rows.size();
            ++nextWord;
        }
        row.wordCount = nextWord - row.firstWord;
        // Lines without words, such as those of headings, get no row, so moving between rows skips
        // them. `Row::line` therefore keeps the line's number in its own paragraph.
        if (row.wordCount > 0) {
            _rows.append(row);
        }
        rowTop += rowPitch;
    }
    layout.endLayout();
    // `QTextLayout` makes a line even for empty text. Its height is not counted, so an empty
    // paragraph such as `b` adds only its spaces.
    paragraph.height = paragraph.text.isEmpty() ? 0 : rowTop - paragraph.top;
}

std::optional<qsizetype> UsfmTextLayout::indexOf(ScriptureWordId id) const {
    const auto found = _indexById.constFind(id);
    return found == _indexById.cend() ? std::nullopt : std::optional(*found);
}

void UsfmTextLayout::ensureRects(qsizetype paragraphIndex) const {
    if (_rectsReady[paragraphIndex]) {
        return;
    }
    _rectsReady[paragraphIndex] = true;
    const Paragraph& paragraph = _paragraphs[paragraphIndex];
    for (qsizetype word = paragraph.firstWord; word < paragraph.firstWord + paragraph.wordCount;
         ++word) {
        const Place& place = _places[word];
        const QTextLine line = paragraph.layout->lineAt(_rows[place.row].line);
        const double from = line.cursorToX(static_cast<int>(place.start));
        const double to = line.cursorToX(static_cast<int>(place.start + place.length));
        // In right-to-left text the end of a word has the smaller x, hence the minimum and the
        // absolute width. Lines were positioned from the top of the whole text, so the rectangle
        // needs no further offset.
        _rects[word] = QRectF(std::min(from, to), line.y(), std::abs(to - from), line.height());
    }
}

QRectF UsfmTextLayout::wordRect(qsizetype word) const {
    ensureRects(_places[word].paragraph);
    return _rects[word];
}

QRectF UsfmTextLayout::markRect(qsizetype word) const {
    return wordRect(word).adjusted(-3, -1, 3, 1);
}

std::optional<qsizetype> UsfmTextLayout::rowNear(double y) const {
    if (_rows.isEmpty()) {
        return std::nullopt;
    }
    // Finds the first row that ends below `y`. With rows from 0 to 30 and from 50 to 80, a `y` of
    // 35 lies 5 from the first and 15 from the second, so the first is taken; at 40 the distances
    // are equal and the lower row wins.
    const auto after = std::ranges::upper_bound(_rows, y, {}, &Row::bottom);
    if (after == _rows.cend()) {
        return _rows.size() - 1;
    }
    const qsizetype index = after - _rows.cbegin();
    if (index > 0 && y < after->top && y - _rows[index - 1].bottom < after->top - y) {
        return index - 1;
    }
    return index;
}

qsizetype UsfmTextLayout::closestOnRow(const Row& row, double x) const {
    qsizetype closest = row.firstWord;
    double distance = std::numeric_limits<double>::max();
    for (qsizetype word = row.firstWord; word < row.firstWord + row.wordCount; ++word) {
        const QRectF rect = wordRect(word);
        const double away = x < rect.left() ? rect.left() - x : std::max(0.0, x - rect.right());
        if (away < distance) {
            distance = away;
            closest = word;
        }
    }
    return closest;
}

std::optional<qsizetype> UsfmTextLayout::wordAt(QPointF point) const {
    const auto row = rowNear(point.y());
    if (!row || point.y() < _rows[*row].top || point.y() >= _rows[*row].bottom) {
        return std::nullopt;
    }
    const qsizetype word = closestOnRow(_rows[*row], point.x());
    const double reach = 0.25 * _paragraphs[_places[word].paragraph].style.text.size;
    // The row is already known to hold the point, and it can be taller than the word, so only x is
    // tested, with y set to the word's middle. At size 16 a point up to 4 pixels beside the word
    // still hits it.
    if (!wordRect(word)
             .adjusted(-reach, 0, reach, 0)
             .contains(point.x(), wordRect(word).center().y())) {
        return std::nullopt;
    }
    return word;
}

std::optional<qsizetype> UsfmTextLayout::nearestWord(QPointF point) const {
    const auto row = rowNear(point.y());
    if (!row) {
        return std::nullopt;
    }
    return closestOnRow(_rows[*row], point.x());
}

qsizetype UsfmTextLayout::wordOnAdjacentRow(qsizetype word, int step) const {
    // `step` counts rows that have words, across paragraphs too. Beyond the first or last row the
    // word stays as it is.
    const qsizetype row = _places[word].row + step;
    if (row < 0 || row >= _rows.size()) {
        return word;
    }
    return closestOnRow(_rows[row], wordRect(word).center().x());
}

std::pair<qsizetype, qsizetype> UsfmTextLayout::rowEnds(qsizetype word) const {
    const Row& row = _rows[_places[word].row];
    return {row.firstWord, row.firstWord + row.wordCount - 1};
}

// The range is half open, with the last index excluded. For paragraphs from 0 to 60 and from 72 to
// 132, a band from 60 to 72 gives {1, 2}: one that ends exactly at `top` is left out, one that
// begins exactly at `bottom` is taken in. The search relies on bottoms that do not fall from one
// paragraph to the next.
std::pair<qsizetype, qsizetype> UsfmTextLayout::paragraphsAcross(double top, double bottom) const {
    const auto first =
        std::ranges::upper_bound(_paragraphs, top, {}, [](const Paragraph& paragraph) {
            return paragraph.top + paragraph.height;
        });
    auto last = first;
    while (last != _paragraphs.cend() && last->top <= bottom) {
        ++last;
    }
    return {first - _paragraphs.cbegin(), last - _paragraphs.cbegin()};
}

const UsfmTextLayout::Paragraph* UsfmTextLayout::readParagraphAt(qsizetype offset) const {
    const auto after = std::ranges::upper_bound(
        _readParagraphs, offset, {}, [this](qsizetype at) { return _paragraphs[at].textStart; });
    // With paragraphs read from 0 and 9, offset 8 belongs to the first and 9 to the second. An
    // offset past the end gives the last one, a negative offset none.
    return after == _readParagraphs.cbegin() ? nullptr : &_paragraphs[*(after - 1)];
}

UsfmTextLayout::TextPlace UsfmTextLayout::paragraphAtOffset(qsizetype offset) const {
    const Paragraph* found = readParagraphAt(offset);
    if (!found) {
        return {};
    }
    const Paragraph& paragraph = *found;
    return {.layout = paragraph.layout.get(),
            .start = paragraph.textStart,
            .length = paragraph.lead() + paragraph.text.size() + 1,
            .lead = paragraph.lead()};
}

qsizetype UsfmTextLayout::offsetAt(QPointF point) const {
    const auto [first, last] = paragraphsAcross(point.y(), point.y());
    for (qsizetype index = first; index < last; ++index) {
        const Paragraph& paragraph = _paragraphs[index];
        if (paragraph.text.isEmpty()) {
            continue;
        }
        // The number is tested before the lines, because it stands beside them and `xToCursor`
        // would answer with the nearest character of a line.
        const QList<QRectF> drop =
            paragraph.dropNumeral.isEmpty() ? QList<QRectF>() : paragraph.dropBoxes(_direction);
        for (qsizetype character = 0; character < drop.size(); ++character) {
            if (drop[character].contains(point)) {
                return paragraph.textStart + character;
            }
        }
        for (int number = 0; number < paragraph.layout->lineCount(); ++number) {
            const QTextLine line = paragraph.layout->lineAt(number);
            if (point.y() >= line.y() && point.y() < line.y() + line.height()) {
                return paragraph.textStart + paragraph.lead() + line.xToCursor(point.x());
            }
        }
    }
    return -1;
}

QRectF UsfmTextLayout::leadRect(qsizetype offset) const {
    const Paragraph* paragraph = readParagraphAt(offset);
    const qsizetype character = paragraph ? offset - paragraph->textStart : 0;
    // `readParagraphAt` gives a paragraph that starts at or before the offset, so `character` is
    // not negative, and below `lead()` it has a box.
    return paragraph && character < paragraph->lead() ? paragraph->dropBoxes(_direction)[character]
                                                      : QRectF();
}

qsizetype UsfmTextLayout::textOffsetOf(qsizetype word) const {
    const Place& place = _places[word];
    const Paragraph& paragraph = _paragraphs[place.paragraph];
    // In "1 In the" at the start of the text, "the" is at 3 in its paragraph and the lead is 2, so
    // it is read at 5.
    return paragraph.textStart + paragraph.lead() + place.start;
}

QRegion UsfmTextLayout::markRegion(const QRectF& visible,
                                   const std::function<bool(ScriptureWordId)>& changed) const {
    QRegion region;
    const auto [first, last] = paragraphsAcross(visible.top(), visible.bottom());
    for (qsizetype index = first; index < last; ++index) {
        const Paragraph& paragraph = _paragraphs[index];
        QRectF touched;
        for (qsizetype word = paragraph.firstWord; word < paragraph.firstWord + paragraph.wordCount;
             ++word) {
            if (changed(_words[word].id)) {
                // One rectangle spans all the changed words of a paragraph, which keeps the region
                // simple at the cost of repainting some words between them. `toAlignedRect` rounds
                // outwards, so no edge of a mark is missed.
                touched = touched.united(markRect(word));
            }
        }
        if (!touched.isEmpty()) {
            region += touched.toAlignedRect();
        }
    }
    return region;
}

void UsfmTextLayout::draw(QPainter& painter, const QRectF& exposed, const Marks& marks) const {
    const bool selects = marks.selectionStart && marks.selectionEnd;
    const auto [firstParagraph, lastParagraph] = paragraphsAcross(exposed.top(), exposed.bottom());
    for (auto paragraph = _paragraphs.cbegin() + firstParagraph;
         paragraph != _paragraphs.cbegin() + lastParagraph; ++paragraph) {
        const qsizetype index = paragraph - _paragraphs.cbegin();
        if (selects && paragraph->wordCount > 0) {
            QPainterPath marked;
            QRectF run;
            qsizetype runRow = -1;
            const double joinGap = 0.6 * paragraph->style.text.size;
            for (qsizetype word = paragraph->firstWord;
                 word < paragraph->firstWord + paragraph->wordCount; ++word) {
                const ScriptureWordId id = _words[word].id;
                if (id < *marks.selectionStart || id > *marks.selectionEnd) {
                    continue;
                }
                const QRectF rect = markRect(word);
                // Both differences are tested because the next word may lie to the right or to the
                // left. Marks on one row join across a gap of up to 0.6 of the text's size, 12 at
                // size 20; a wider gap starts a new run.
                if (_places[word].row == runRow && rect.left() - run.right() <= joinGap &&
                    run.left() - rect.right() <= joinGap) {
                    run = run.united(rect);
                    continue;
                }
                if (runRow >= 0) {
                    marked.addRoundedRect(run, markRadius, markRadius);
                }
                run = rect;
                runRow = _places[word].row;
            }
            // The loop adds a run only when another one begins, so the last is still open here.
            if (runRow >= 0) {
                marked.addRoundedRect(run, markRadius, markRadius);
                // Marks on neighbouring rows can overlap, as each reaches a pixel above and below
                // its word. Winding fill keeps the overlap filled, and filling one path paints it
                // once, so a translucent colour does not darken there.
                marked.setFillRule(Qt::WindingFill);
                painter.fillPath(marked, marks.selectionColor);
            }
        }
        // Set anew for each paragraph, since the number and the ring leave other pens behind. The
        // text goes over the marks, which were filled first.
        painter.setPen(paragraph->style.text.color);
        paragraph->layout->draw(&painter, {}, {}, exposed);
        if (!paragraph->dropNumeral.isEmpty()) {
            painter.setFont(paragraph->dropFont);
            painter.setPen(_accent);
            painter.drawText(paragraph->dropBaseline, paragraph->dropNumeral);
        }
        if (marks.ringed && _places[*marks.ringed].paragraph == index) {
            painter.setPen(QPen(marks.ringColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(markRect(*marks.ringed), markRadius, markRadius);
        }
    }
}

} // namespace orvel
