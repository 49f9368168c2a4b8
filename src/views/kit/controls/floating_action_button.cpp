/*
 * Wraps a Button in a child widget of the host and positions that widget itself. The constructor
 * installs an event filter on the host, so that a resize, direction change or layout request there
 * runs place(), as do the widget's own show and layout request. place() works out the button's
 * rectangle for left-to-right, mirrors it where needed and adds a rim, into which paintEvent()
 * draws the shadow.
 */
#include "views/kit/controls/floating_action_button.h"

#include "views/kit/layout/flex_layout.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace orvel {

namespace {
constexpr int shadow = 8;
constexpr int margin = 16;
constexpr int side = 56;
constexpr int secondarySide = 48;
constexpr double cornerRadius = 16;
} // namespace

FloatingActionButton::FloatingActionButton(QWidget* host,
                                           const FloatingActionButtonOptions& options)
    : QWidget(host),
      _isSecondary(options.isSecondary),
      _button(new Button({.text = options.text,
                          .icon = options.icon,
                          .color = options.color,
                          .contentColor = options.contentColor,
                          .height = options.isSecondary ? secondarySide : side,
                          .iconSize = options.iconSize,
                          .radius = cornerRadius,
                          .tooltip = options.tooltip,
                          .onTap = options.onTap})) {
    setLayout(padded(shadow, _button));
    // The host is dereferenced here and in place(), so it must not be null.
    host->installEventFilter(this);
    show();
}

void FloatingActionButton::place() {
    const QWidget* host = parentWidget();
    const int width = _button->text().isEmpty()
                          ? side
                          : std::min(_button->sizeHint().width(), host->width() - 2 * margin);
    // In a wide window it stays by the column that it acts on.
    const int end = (host->width() + std::min(host->width(), readingWidth)) / 2 - margin;
    const int top = host->height() - margin - side;
    // With readingWidth at least 400, a 400 by 800 host gives end = 384 and top = 728. The
    // secondary button then starts at x = 16 and y = 732, so both buttons are centred on y = 756.
    const QRect button = _isSecondary ? QRect(host->width() - end, top + (side - secondarySide) / 2,
                                              secondarySide, secondarySide)
                                      : QRect(end - width, top, width, side);
    // The rim equals the padding of the layout, so the button itself lands on the computed
    // rectangle.
    setGeometry(QStyle::visualRect(host->layoutDirection(), host->rect(),
                                   button.adjusted(-shadow, -shadow, shadow, shadow)));
    raise();
}

bool FloatingActionButton::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        place();
    }
    return QWidget::event(event);
}

bool FloatingActionButton::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::LayoutRequest) {
        place();
    }
    // The host must still handle the event itself.
    return false;
}

void FloatingActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawShadow(painter, _button->geometry(), cornerRadius, shadow - 1);
}

} // namespace orvel
