#include "views/kit/theme/text_block.h"

#include "views/kit/theme/line_breaks.h"
#include "views/kit/theme/painting.h"

#include "utils/text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <functional>
#include <limits>

namespace orvel {

namespace {

constexpr QChar ellipsis{0x2026};

/// See `wrapModeFor`.
constexpr qsizetype longestWordBrokenAtItsEnd = 10'000;

/// Where a word in `text` begins that is too long to break at its end, if one does.
std::optional<qsizetype> longWordIn(QStringView text) {
    if (text.size() <= longestWordBrokenAtItsEnd) {
        return std::nullopt;
    }
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.constData(), text.size());
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (at - last > longestWordBrokenAtItsEnd) {
            return last;
        }
        last = at;
    }
    return std::nullopt;
}

/// A cursor within a word too long to break at its end that lies between `from` and `to` in the
/// paragraphs `first` to `last` of `document`. Paragraphs too short to hold one are not read.
std::optional<QTextCursor> longWordWithin(QTextDocument& document, QTextBlock first,
                                          const QTextBlock& last, int from, int to) {
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        if (end - start > longestWordBrokenAtItsEnd) {
            QTextCursor within(&document);
            within.setPosition(start);
            within.setPosition(end, QTextCursor::KeepAnchor);
            if (const auto word = longWordIn(within.selectedText())) {
                within.setPosition(start + static_cast<int>(*word) + 1);
                return within;
            }
        }
        if (block == last) {
            break;
        }
    }
    return std::nullopt;
}

/// Wider than any screen, so a line is never measured beyond it.
constexpr int widestShownLine = 1 << 14;

/// The most characters that `lines` lines of `width` pixels can show.
qsizetype shownLength(double width, int lines) {
    return qsizetype(lines) * qMax(16, qCeil(qMin(width, double(widestShownLine))) + 1);
}

/// Spans as one text of at most `room` characters, with the formats of its spans.
struct JoinedSpans {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    TextStyle largest;
    bool isCut = false;
};

JoinedSpans joinSpans(const QList<TextSpan>& spans, qsizetype room) {
    JoinedSpans joined{.largest = spans.isEmpty()
                                      ? TextStyle{}
                                      : spans.front().style.legibleFor(spans.front().text)};
    qsizetype length = 0;
    for (const auto& span : spans) {
        const TextStyle style = span.style.legibleFor(span.text);
        joined.largest = style.size > joined.largest.size ? style : joined.largest;
        length += span.text.size();
        QString& text = joined.text;
        if (text.size() >= room) {
            continue;
        }
        const QString shown = withLineBreaks(span.text.size() <= room - text.size()
                                                 ? span.text
                                                 : truncateText(span.text, room - text.size()));
        if (spans.size() > 1) {
            QTextCharFormat format;
            format.setFont(style.font());
            format.setForeground(style.color);
            joined.formats.append(
                {static_cast<int>(text.size()), static_cast<int>(shown.size()), format});
        }
        text += shown;
    }
    joined.isCut = length > room;
    return joined;
}

/// One line laid out alone, in the font, options and formats that a layout gives its text from
/// `start` on. Laying out the lines above it again for each try would cost as many times what
/// they cost.
class LoneLine {
public:
    LoneLine(const QTextLayout& layout, qsizetype start) : _layout(QString(), layout.font()) {
        QList<QTextLayout::FormatRange> formats;
        for (QTextLayout::FormatRange range : layout.formats()) {
            range.start -= static_cast<int>(start);
            if (range.start < 0) {
                range.length += range.start;
                range.start = 0;
            }
            if (range.length > 0) {
                formats.append(range);
            }
        }
        _layout.setFormats(formats);
        // Broken anywhere, the line holds all that fits of it, not only its whole words.
        QTextOption option = layout.textOption();
        option.setWrapMode(QTextOption::WrapAnywhere);
        _layout.setTextOption(option);
        _layout.setCacheEnabled(true);
    }

    /// How wide `line` is within `room`, and how much of it the room holds.
    std::pair<double, qsizetype> measure(const QString& line, double room) {
        _layout.setText(line);
        _layout.beginLayout();
        QTextLine only = _layout.createLine();
        only.setLineWidth(room);
        _layout.endLayout();
        return {only.naturalTextWidth(), only.textLength()};
    }

private:
    QTextLayout _layout;
};

/// The highest index below `count` that `fits`, where every index below one that fits fits too
/// and index 0 always does. The search starts at `index`, strides away in doubling steps, then
/// halves the last stride: near a good guess it takes a few tries.
qsizetype lastFitting(qsizetype index, qsizetype count,
                      const std::function<bool(qsizetype)>& fits) {
    qsizetype fitting = 0;     // The most that is known to fit.
    qsizetype failing = count; // The least that is known not to.
    for (qsizetype stride = 1; index > 0; stride *= 2) {
        if (fits(index)) {
            fitting = index;
            break;
        }
        failing = index;
        index = std::max<qsizetype>(failing - stride, 0);
    }
    for (qsizetype stride = 1; fitting + stride < failing; stride *= 2) {
        if (!fits(fitting + stride)) {
            failing = fitting + stride;
            break;
        }
        fitting += stride;
    }
    while (failing - fitting > 1) {
        const qsizetype middle = fitting + (failing - fitting) / 2;
        (fits(middle) ? fitting : failing) = middle;
    }
    return fitting;
}

/// Whether `text` holds a character that fonts draw wider than their size: an Arabic ligature of a
/// whole word or phrase, or a two- or three-em dash.
bool holdsWideCharacters(QStringView text) {
    return std::ranges::any_of(text, [](QChar character) {
        const char16_t code = character.unicode();
        return (code >= 0xFD40 && code <= 0xFD4F) || code == 0xFDCF ||
               (code >= 0xFDF0 && code <= 0xFDFF) || code == 0x2E3A || code == 0x2E3B;
    });
}

} // namespace

Qt::LayoutDirection paragraphDirection(const QString& text, Qt::LayoutDirection columnDirection) {
    const auto isRightToLeft = [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    };
    const bool rightToLeft = columnDirection == Qt::RightToLeft
                                 ? std::any_of(text.begin(), text.end(), isRightToLeft)
                                 : text.isRightToLeft();
    return rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

QTextOption::WrapMode wrapModeFor(const QString& text) {
    return longWordIn(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

WrapModeFollower::WrapModeFollower(QTextDocument& document) : _document(&document) {
    _longWord = longWordWithin(document, document.begin(), document.lastBlock(), 0,
                               document.characterCount());
}

QTextOption::WrapMode WrapModeFollower::mode() const {
    return _longWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

QTextOption::WrapMode WrapModeFollower::afterChange(int at, int added) {
    QTextDocument& document = *_document;
    const int length = document.characterCount() - 1;
    const QTextBlock first = document.findBlock(at);
    const QTextBlock last = document.findBlock(std::clamp(at + added, 0, length));
    const auto touches = [&](const QTextCursor& cursor) {
        const int block = cursor.block().blockNumber();
        return block >= first.blockNumber() && block <= last.blockNumber();
    };
    if (length <= longestWordBrokenAtItsEnd) {
        _longWord.reset();
    } else if (!_longWord) {
        // Only a word that the change made or grew can be too long now.
        const int reach = static_cast<int>(longestWordBrokenAtItsEnd);
        _longWord = longWordWithin(document, first, last, at - reach, at + added + reach);
    } else if (touches(*_longWord)) {
        // The change may have ended the word: one that took it whole leaves the cursor where it
        // happened.
        _longWord = longWordWithin(document, first, last, 0, length + 1);
        if (!_longWord && (first != document.begin() || last != document.lastBlock())) {
            // Another paragraph may hold one too; it is looked for once, when the word ends.
            _longWord =
                longWordWithin(document, document.begin(), document.lastBlock(), 0, length + 1);
        }
    }
    return mode();
}

TextBlock::TextBlock(const QList<TextSpan>& spans, double givenWidth, const TextFlow& flow,
                     Qt::LayoutDirection interfaceDirection)
    : _layout(std::make_unique<QTextLayout>()),
      _flow(flow),
      _alignDirection(flow.direction.value_or(interfaceDirection)) {
    // A line is never measured wider than it could show.
    const double width = std::min(givenWidth, double(widestShownLine));
    // No character is narrower than a pixel or so, so what lies beyond as many characters as the
    // lines have pixels is never shown; laying out all of a very long text would hold the window,
    // and so would copying it.
    auto [text, formats, largest, isCut] =
        joinSpans(spans, flow.maxLines > 0 ? shownLength(width, flow.maxLines)
                                           : std::numeric_limits<qsizetype>::max());
    text.replace(u'\n', flow.maxLines == 1 ? QChar(u' ') : QChar(QChar::LineSeparator));

    const QFont font = largest.font();
    const QFontMetricsF metrics(font);
    _color = largest.color;
    _lineHeight = largest.lineHeight();
    _baseline = std::round((_lineHeight - metrics.height()) / 2 + metrics.ascent());

    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(wrapModeFor(text));
    option.setTextDirection(flow.direction.value_or(paragraphDirection(text, interfaceDirection)));
    _layout->setTextOption(option);
    _layout->setFont(font);
    _layout->setFormats(formats);
    _layout->setCacheEnabled(true);

    layOut(text, width);
    const QTextLine last = _layout->lineAt(_layout->lineCount() - 1);
    const qsizetype end = last.textStart() + last.textLength();
    if (!isCut && end >= text.size()) {
        return;
    }
    // Measured for its natural size, a line that runs on past the widest line shown is as wide
    // as that: marking its cut would change nothing but the cost.
    const qsizetype paragraphEnd = text.indexOf(QChar(QChar::LineSeparator), last.textStart());
    if (givenWidth > widestShownLine && end < (paragraphEnd < 0 ? text.size() : paragraphEnd)) {
        // A word too long for the line would leave it as narrow as the words before it.
        if (last.naturalTextWidth() < width / 2) {
            option.setWrapMode(QTextOption::WrapAnywhere);
            _layout->setTextOption(option);
            layOut(text, width);
        }
        _elided = true;
        return;
    }
    elide(text, width);
}

TextBlock::~TextBlock() = default;

void TextBlock::layOut(const QString& text, double width) {
    _layout->setText(text);
    _layout->beginLayout();
    for (int index = 0; _flow.maxLines == 0 || index < _flow.maxLines; ++index) {
        QTextLine line = _layout->createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(_elided && index == _flow.maxLines - 1 ? unboundedWidth : width);
        line.setPosition({0, index * _lineHeight + _baseline - line.ascent()});
    }
    _layout->endLayout();
}

void TextBlock::elide(const QString& text, double width) {
    _elided = true;
    const int start = _layout->lineAt(_layout->lineCount() - 1).textStart();
    const QString rest =
        text.mid(start, shownLength(width, 1)).section(QChar(QChar::LineSeparator), 0, 0);
    LoneLine last(*_layout, start);
    // What lies beyond the width, but for the spaces that hang past it, cannot show even
    // before an ellipsis is added; the cuts are searched only within what can.
    const qsizetype shown = last.measure(rest, width).second;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    QList<qsizetype> cuts{0};
    while (graphemes.toNextBoundary() > 0 && cuts.back() <= shown) {
        cuts.append(graphemes.position());
    }
    const QString ellipsisText(ellipsis);
    const auto fits = [&](qsizetype index) {
        return last.measure(rest.left(cuts[index]).trimmed() + ellipsisText, unboundedWidth)
                   .first <= width;
    };
    // The cut lies just before the end of what fits unmarked.
    qsizetype index = cuts.size() - 1;
    while (index > 0 && cuts[index] > shown) {
        --index;
    }
    const qsizetype cut = cuts[lastFitting(index, cuts.size(), fits)];
    layOut(text.left(start) + rest.left(cut).trimmed() + ellipsis, width);
}

QSize TextBlock::size() const {
    double width = 0;
    for (int index = 0; index < _layout->lineCount(); ++index) {
        width = std::max(width, _layout->lineAt(index).naturalTextWidth());
    }
    // The spare pixel keeps a text that is given its own width from wrapping.
    return {width > 0 ? qFloor(width) + 1 : 0, _layout->lineCount() * _lineHeight};
}

void TextBlock::draw(QPainter& painter, const QRectF& rect) const {
    const bool atRight = (_flow.align == TextAlign::End) == (_alignDirection == Qt::LeftToRight);
    const double top =
        rect.top() + std::round((rect.height() - _layout->lineCount() * _lineHeight) / 2);
    const QPen pen = painter.pen();
    painter.setPen(_color);
    for (int index = 0; index < _layout->lineCount(); ++index) {
        const QTextLine line = _layout->lineAt(index);
        const double spare = rect.width() - line.naturalTextWidth();
        const double x = _flow.align == TextAlign::Center ? spare / 2 : (atRight ? spare : 0);
        line.draw(&painter, {rect.left() + x, top});
    }
    painter.setPen(pen);
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style,
              const TextFlow& flow) {
    if (!text.isEmpty() && rect.width() > 0) {
        TextBlock({{text, style}}, rect.width(), flow, directionOf(painter)).draw(painter, rect);
    }
}

int textWidth(const QString& text, const TextStyle& style) {
    return TextBlock({{text, style}}, unboundedWidth, {}, Qt::LeftToRight).size().width();
}

double fittingTextSize(const QString& text, const TextStyle& style, int room) {
    // Faces are drawn at whole pixel sizes, so each smaller size is a pixel less.
    double size = style.size;
    while (size > type::bodySmall.size && textWidth(text, style.sized(size)) > room) {
        size = std::max(size - 1, type::bodySmall.size);
    }
    return size;
}

int textHeight(const QString& text, const TextStyle& style, int width, int maxLines) {
    return TextBlock({{text, style}}, width, {.maxLines = maxLines}, Qt::LeftToRight)
        .size()
        .height();
}

int rowTextHeight(const QString& text, const TextStyle& style, int width, int maxLines) {
    // Where one character may be wider than a line, the text's width says nothing of its lines.
    if (text.contains(u'\n') || holdsWideCharacters(text)) {
        return textHeight(text, style, width, maxLines);
    }
    if (static_cast<double>(text.size()) * style.size <= width) {
        return style.lineHeight();
    }
    const TextStyle shown = style.legibleFor(text);
    if (maxLines > 1) {
        // Enough of the text to fill all lines but the last, were each character a quarter of its
        // size wide; and a size to spare for what measuring it apart from its lines may differ by.
        const double filled = double(maxLines - 1) * width;
        const auto enough = static_cast<qsizetype>(4 * filled / shown.size) + 1;
        const double spare = shown.size;
        const double advance = QFontMetricsF(shown.font()).horizontalAdvance(text.left(enough));
        if (advance > filled + spare) {
            return maxLines * shown.lineHeight();
        }
        if (enough >= text.size() && advance + spare <= width) {
            return shown.lineHeight();
        }
    }
    return textHeight(text, style, width, maxLines);
}

} // namespace orvel
