#include "views/speech/sentence_text.h"

#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_block.h"
#include "views/speech/sentence_text_accessibility.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvel {
namespace {

constexpr int iconGap = 2;

QTextCharFormat formatOf(const SentenceSpan& span) {
    QTextCharFormat format;
    format.setFont(span.style.font());
    format.setForeground(span.style.color);
    if (span.style.underlineColor.isValid()) {
        format.setUnderlineColor(span.style.underlineColor);
    }
    if (span.background.isValid()) {
        format.setBackground(span.background);
    }
    return format;
}

/// The icon's side: a little smaller than the letters beside it.
int iconSizeFor(const TextStyle& style) {
    return static_cast<int>(std::lround(style.size)) - 1;
}

/// A no-break space widened to hold an icon and the gap after it, which stands for the icon in the
/// text so that the line breaks and the cursor know of it.
QTextCharFormat iconRoomFormat(const SentenceSpan& span) {
    QTextCharFormat format = formatOf(span);
    QFont font = span.style.font();
    font.setUnderline(false);
    const double space = QFontMetricsF(font).horizontalAdvance(QChar::Nbsp);
    font.setLetterSpacing(QFont::AbsoluteSpacing, iconSizeFor(span.style) + iconGap - space);
    format.setFont(font);
    format.setFontUnderline(false);
    return format;
}

/// Neighbouring spans that look alike, as most sentences of a long text do, drawn as one run: the
/// text is shaped once per run, and a run per sentence makes a long text slow to lay out.
QList<QTextLayout::FormatRange> joinedFormats(const QList<QTextLayout::FormatRange>& formats) {
    QList<QTextLayout::FormatRange> joined;
    for (const QTextLayout::FormatRange& range : formats) {
        if (!joined.isEmpty() && joined.last().format == range.format) {
            joined.last().length += range.length;
        } else {
            joined.append(range);
        }
    }
    return joined;
}

} // namespace

SentenceText::SentenceText() {
    useSentenceTextAccessibility();
}

void SentenceText::setSpans(QList<SentenceSpan> spans) {
    _spans = std::move(spans);
    QString text;
    QString lines;
    QList<QTextLayout::FormatRange> formats;
    QList<std::pair<int, int>> spanRanges;
    QList<IconPlace> icons;
    int lineHeight = 0;
    for (const SentenceSpan& span : std::as_const(_spans)) {
        const int start = static_cast<int>(lines.size());
        if (span.icon != Icon::None) {
            formats.append({start, 1, iconRoomFormat(span)});
            icons.append({start, span.icon, span.style.color, iconSizeFor(span.style)});
            lines += QChar::Nbsp;
        }
        formats.append(
            {static_cast<int>(lines.size()), static_cast<int>(span.text.size()), formatOf(span)});
        text += span.text;
        lines += QString(span.text).replace(u'\n', QChar::LineSeparator);
        spanRanges.append({start, static_cast<int>(lines.size()) - start});
        lineHeight = std::max(lineHeight, span.style.lineHeight());
    }
    _spanRanges = std::move(spanRanges);
    const bool tappable =
        std::ranges::any_of(_spans, [](const auto& span) { return bool(span.onTap); });
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
    setMouseTracking(true);
    // The span chosen from the keyboard stays chosen while it can still be tapped.
    if (!_spans.value(_focusedSpan).onTap) {
        _focusedSpan = -1;
    }
    // A long text is given its spans again each time the sentence being read moves on, though
    // only a block or two of it looks any different: the others keep their layout.
    const QFont textFont = _spans.isEmpty() ? font() : _spans.first().style.font();
    if (_laidOutWidth >= 0 && _lineHeight == lineHeight && lines == _layout.text() &&
        formats == _spanFormats && icons == _icons && textFont == _layout.font()) {
        return;
    }
    setAccessibleName(text);
    if (lines != _layout.text()) {
        _selection = {};
    }
    _lineHeight = lineHeight;
    _icons = std::move(icons);
    _spanFormats = std::move(formats);
    _layout.setCacheEnabled(true);
    _layout.setFont(textFont);
    _layout.setText(lines);
    _layout.setFormats(joinedFormats(_spanFormats));
    forgetLayout();
    updateGeometry();
    update();
}

void SentenceText::setTextDirection(Qt::LayoutDirection direction) {
    _direction = direction;
    forgetLayout();
    update();
}

void SentenceText::forgetLayout() {
    _laidOutWidth = -1;
    _heights.clear();
}

int SentenceText::heightForWidth(int width) const {
    const auto known = _heights.constFind(width);
    return known != _heights.cend() ? *known : layOut(width);
}

int SentenceText::layOut(int width) const {
    if (std::exchange(_laidOutWidth, width) != width) {
        QTextOption option((_direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                           Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(paragraphDirection(_layout.text(), _direction));
        _layout.setTextOption(option);
        _layout.beginLayout();
        for (QTextLine line = _layout.createLine(); line.isValid(); line = _layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition({0, line.lineNumber() * _lineHeight +
                                     std::round((_lineHeight - line.height()) / 2)});
        }
        _layout.endLayout();
        _heights.insert(width, _layout.lineCount() * _lineHeight);
    }
    return _layout.lineCount() * _lineHeight;
}

QSize SentenceText::sizeHint() const {
    return {readingWidth, heightForWidth(_laidOutWidth > 0 ? _laidOutWidth : readingWidth)};
}

QRect SentenceText::characterRect(int offset) const {
    layOut(width());
    const QTextLine line = _layout.lineForTextPosition(offset);
    if (!line.isValid()) {
        return {};
    }
    const double top = line.lineNumber() * _lineHeight;
    return QRectF(QPointF(line.cursorToX(offset), top),
                  QPointF(line.cursorToX(offset, QTextLine::Trailing), top + _lineHeight))
        .normalized()
        .toRect();
}

void SentenceText::setSelectable(bool selectable) {
    _selectable = selectable;
}

void SentenceText::setSelection(int start, int end) {
    const std::pair<int, int> selection = start < end ? std::pair(start, end) : std::pair(0, 0);
    if (std::exchange(_selection, selection) != selection) {
        update();
    }
}

int SentenceText::offsetAt(QPoint position) const {
    layOut(width());
    if (_layout.lineCount() == 0) {
        return 0;
    }
    const int lineNumber =
        std::clamp(position.y() / std::max(_lineHeight, 1), 0, _layout.lineCount() - 1);
    return _layout.lineAt(position.y() < 0 ? 0 : lineNumber).xToCursor(position.x());
}

std::pair<int, int> SentenceText::wordAt(QPoint position) const {
    layOut(width());
    const QString text = _layout.text();
    if (_layout.lineCount() == 0 || text.isEmpty()) {
        return {0, 0};
    }
    const int lineNumber =
        std::clamp(position.y() / std::max(_lineHeight, 1), 0, _layout.lineCount() - 1);
    const int offset =
        std::min(_layout.lineAt(lineNumber).xToCursor(position.x(), QTextLine::CursorOnCharacter),
                 static_cast<int>(text.size()) - 1);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(offset + 1);
    const int start = words.toPreviousBoundary();
    words.setPosition(offset);
    const int end = words.toNextBoundary();
    return {std::max(start, 0), end < 0 ? static_cast<int>(text.size()) : end};
}

QString SentenceText::plainText(int start, int end) const {
    const QString lines = _layout.text();
    QString text;
    int from = start;
    for (const IconPlace& place : _icons) {
        if (place.offset >= end) {
            break;
        }
        if (place.offset >= from) {
            text += QStringView(lines).sliced(from, place.offset - from);
            from = place.offset + 1;
        }
    }
    if (from < end) {
        text += QStringView(lines).sliced(from, end - from);
    }
    return text.replace(QChar::LineSeparator, u'\n');
}

int SentenceText::tappableSpanAt(QPoint position) const {
    if (position.y() < 0 || position.y() >= layOut(width())) {
        return -1;
    }
    const QTextLine line = _layout.lineAt(position.y() / _lineHeight);
    const QRectF ink = line.naturalTextRect();
    if (position.x() < ink.left() || position.x() > ink.right()) {
        return -1;
    }
    const int offset = line.xToCursor(position.x(), QTextLine::CursorOnCharacter);
    for (int index = 0; index < _spanRanges.size(); ++index) {
        const auto [start, length] = _spanRanges[index];
        if (offset < start + length) {
            return _spans[index].onTap ? index : -1;
        }
    }
    return -1;
}

void SentenceText::tap(int span) {
    // A copy, because the action may well replace the spans.
    if (const auto onTap = _spans.value(span).onTap) {
        onTap();
    }
}

void SentenceText::moveFocus(int step) {
    for (int index = _focusedSpan + step; index >= 0 && index < _spans.size(); index += step) {
        if (_spans[index].onTap) {
            _focusedSpan = index;
            update();
            emit spanFocused(_spanRanges[index].first);
            return;
        }
    }
}

void SentenceText::paintEvent(QPaintEvent* event) {
    layOut(width());
    QList<QTextLayout::FormatRange> selections;
    const auto [selectedFrom, selectedTo] = _selection;
    if (selectedFrom < selectedTo) {
        QTextCharFormat format;
        format.setBackground(palette().color(QPalette::Highlight));
        format.setForeground(palette().color(QPalette::HighlightedText));
        selections.append({selectedFrom, selectedTo - selectedFrom, format});
    }
    // The span that the keyboard chose stays visible in a selection.
    const bool focused = hasFocus() && _focusedSpan >= 0;
    if (focused) {
        QTextCharFormat format;
        format.setBackground(colors::secondary);
        format.setForeground(colors::onSecondary);
        const auto [start, length] = _spanRanges[_focusedSpan];
        selections.append({start, length, format});
    }
    QPainter painter(this);
    _layout.draw(&painter, {}, selections, event->rect());
    for (const IconPlace& place : std::as_const(_icons)) {
        const QRect room = characterRect(place.offset);
        // The gap goes towards the label, on whichever side the reading order put it.
        const bool labelAtLeft = characterRect(place.offset + 1).center().x() < room.center().x();
        const QRectF square(labelAtLeft ? room.right() + 1 - place.size : room.left(),
                            room.top() + (room.height() - place.size) / 2.0, place.size,
                            place.size);
        const bool inFocused = focused && place.offset == _spanRanges[_focusedSpan].first;
        const bool inSelection = place.offset >= selectedFrom && place.offset < selectedTo;
        const QColor color = inFocused     ? colors::onSecondary
                             : inSelection ? palette().color(QPalette::HighlightedText)
                                           : place.color;
        drawIcon(painter, square, place.icon, color, place.size);
    }
}

void SentenceText::mousePressEvent(QMouseEvent* event) {
    _pressedAt = event->globalPosition().toPoint();
    _tapPending = true;
    event->setAccepted(!_selectable && event->button() == Qt::LeftButton &&
                       tappableSpanAt(event->pos()) >= 0);
}

void SentenceText::mouseMoveEvent(QMouseEvent* event) {
    if (tappableSpanAt(event->pos()) >= 0) {
        setCursor(Qt::PointingHandCursor);
    } else if (_selectable) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
    }
    event->setAccepted(!_selectable);
}

void SentenceText::mouseReleaseEvent(QMouseEvent* event) {
    const int travelled = (event->globalPosition().toPoint() - _pressedAt).manhattanLength();
    if (event->button() == Qt::LeftButton && std::exchange(_tapPending, false) &&
        travelled < QApplication::startDragDistance()) {
        tap(tappableSpanAt(event->pos()));
    }
    event->setAccepted(!_selectable);
}

void SentenceText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!_selectable) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first click of the two has tapped already; the second selects a word.
    _tapPending = false;
    event->ignore();
}

void SentenceText::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !(event->modifiers() & Qt::AltModifier)) {
        moveFocus((key == Qt::Key_Right) == (_direction == Qt::LeftToRight) ? 1 : -1);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        tap(_focusedSpan);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SentenceText::focusInEvent(QFocusEvent* event) {
    if (_focusedSpan < 0) {
        moveFocus(1);
    }
    QWidget::focusInEvent(event);
}

} // namespace orvel
