#include "views/kit/controls/field_line.h"

#include "views/kit/controls/text_field.h"
#include "views/kit/theme/text_block.h"

#include <QInputMethodEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace orvel {
namespace {

/// The room the line keeps at each side of its text.
constexpr int lineMargin = 2;
/// A hint too long for the line at the smallest size breaks once rather than being cut early.
constexpr int mostHintLines = 2;

} // namespace

void FieldLine::setHint(const QString& hint) {
    if (hint != _hint) {
        _hint = hint;
        fitHint();
        update();
    }
}

void FieldLine::fitHint() {
    const QRect room = hintRoom();
    if (_fit.hint == _hint && _fit.room == room.width()) {
        return;
    }
    // A hint too long for a narrow field is drawn smaller, as a resting label is, and only then
    // takes a second line.
    const double size = fittingTextSize(_hint, _style, room.width());
    const TextStyle style = _style.sized(size);
    const int lines =
        !_hint.isEmpty() && textWidth(_hint, style) > room.width() ? mostHintLines : 1;
    _fit = {.hint = _hint, .room = room.width(), .size = size, .lines = lines};
    // The field around the line is taller than two small lines, so the line grows inside it and
    // the text typed stays where it was.
    setMinimumHeight(
        lines > 1 ? textHeight(_hint, style, room.width(), lines) + height() - room.height() : 0);
}

void FieldLine::inputMethodEvent(QInputMethodEvent* event) {
    _composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void FieldLine::paintEvent(QPaintEvent* event) {
    // Drawn first, so that the caret stands over the hint as over the text; the line's ground
    // is clear and leaves it showing.
    paintHint();
    QLineEdit::paintEvent(event);
}

void FieldLine::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fitHint();
}

QRect FieldLine::hintRoom() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    return contents.adjusted(lineMargin, 0, -lineMargin, 0);
}

void FieldLine::paintHint() {
    // A centred line hides its hint while it has the focus, so the caret stands alone.
    if (_hint.isEmpty() || !text().isEmpty() || _composing ||
        ((alignment() & Qt::AlignHCenter) && hasFocus())) {
        return;
    }
    fitHint();
    const QRect room = hintRoom();
    // The hint reads in its own direction, whatever the window's.
    const Qt::LayoutDirection direction = _hint.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const QColor color = palette().placeholderText().color();
    QPainter painter(this);
    painter.setClipRect(room.adjusted(-lineMargin, 0, lineMargin, 0));
    if (_fit.lines > 1) {
        const TextBlock block(
            {{_hint, _style.sized(_fit.size).colored(color)}}, room.width(),
            {.maxLines = _fit.lines,
             .align = (alignment() & Qt::AlignHCenter) ? TextAlign::Center : TextAlign::Start,
             .direction = direction},
            direction);
        block.draw(painter, room);
        return;
    }
    // On one line, where and as the line would draw its own placeholder.
    QFont font = this->font();
    font.setPixelSize(qRound(_fit.size));
    const QFontMetrics metrics(font);
    const int height = std::max(metrics.boundingRect(_hint).height(), metrics.height());
    const QRect line(room.x(), room.y() + (room.height() - height + 1) / 2, room.width(), height);
    painter.setPen(color);
    painter.setFont(font);
    painter.setLayoutDirection(direction);
    painter.drawText(line, QStyle::visualAlignment(direction, alignment()),
                     metrics.elidedText(_hint, Qt::ElideRight, line.width()));
}

} // namespace orvel
