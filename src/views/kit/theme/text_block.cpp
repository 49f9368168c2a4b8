#include "views/kit/theme/text_block.h"

#include "views/kit/theme/painting.h"

#include "utils/text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace orvel {

namespace {

constexpr QChar ellipsis{0x2026};

/// Wider than any screen, so a line is never measured beyond it.
constexpr int widestShownLine = 1 << 14;

/// The most characters that `lines` lines of `width` pixels can show.
qsizetype shownLength(double width, int lines) {
    return qsizetype(lines) * qMax(16, qCeil(qMin(width, double(widestShownLine))) + 1);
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

TextBlock::TextBlock(const QList<TextSpan>& spans, double width, const TextFlow& flow,
                     Qt::LayoutDirection interfaceDirection)
    : _layout(std::make_unique<QTextLayout>()),
      _flow(flow),
      _alignDirection(flow.direction.value_or(interfaceDirection)) {
    QString text;
    TextStyle largest = spans.isEmpty() ? TextStyle{} : spans.front().style;
    QList<QTextLayout::FormatRange> formats;
    for (const auto& span : spans) {
        if (spans.size() > 1) {
            QTextCharFormat format;
            format.setFont(span.style.font());
            format.setForeground(span.style.color);
            formats.append(
                {static_cast<int>(text.size()), static_cast<int>(span.text.size()), format});
        }
        largest = span.style.size > largest.size ? span.style : largest;
        text += span.text;
    }
    text.replace(u'\n', flow.maxLines == 1 ? QChar(u' ') : QChar(QChar::LineSeparator));
    // No character is narrower than a pixel or so, so what lies beyond as many characters as the
    // lines have pixels is never shown; laying out all of a very long text would hold the window.
    const bool isCut = flow.maxLines > 0 && text.size() > shownLength(width, flow.maxLines);
    if (isCut) {
        text = truncateText(text, shownLength(width, flow.maxLines));
    }

    const QFont font = largest.font();
    const QFontMetricsF metrics(font);
    _color = largest.color;
    _lineHeight = largest.lineHeight();
    _baseline = std::round((_lineHeight - metrics.height()) / 2 + metrics.ascent());

    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(flow.direction.value_or(paragraphDirection(text, interfaceDirection)));
    _layout->setTextOption(option);
    _layout->setFont(font);
    _layout->setFormats(formats);
    _layout->setCacheEnabled(true);

    layOut(text, width);
    const QTextLine last = _layout->lineAt(_layout->lineCount() - 1);
    if (isCut || last.textStart() + last.textLength() < text.size()) {
        elide(text, width);
    }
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
    QString rest =
        text.mid(start, shownLength(width, 1)).section(QChar(QChar::LineSeparator), 0, 0);

    QList<qsizetype> cuts{0};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    while (graphemes.toNextBoundary() > 0) {
        cuts.append(graphemes.position());
    }
    const auto fits = [&](qsizetype cut) {
        layOut(text.left(start) + rest.left(cut).trimmed() + ellipsis, width);
        return _layout->lineAt(_layout->lineCount() - 1).naturalTextWidth() <= width;
    };
    // A text cut to what can show often fits once the cut is marked.
    if (!fits(cuts.back())) {
        fits(*std::prev(std::partition_point(std::next(cuts.cbegin()), cuts.cend(), fits)));
    }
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

int textHeight(const QString& text, const TextStyle& style, int width, int maxLines) {
    return TextBlock({{text, style}}, width, {.maxLines = maxLines}, Qt::LeftToRight)
        .size()
        .height();
}

} // namespace orvel
