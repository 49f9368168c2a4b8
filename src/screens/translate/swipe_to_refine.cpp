/*
 * Lets a card be dragged towards the end side of its row and runs a callback once the drag has
 * gone far enough. The event filter watches the card and its buttons without consuming their
 * events. _pointer marks a press being followed, follow() turns its moves into a swipe, and
 * release() or abandon() ends it. _offset drives place(), which moves the card and repaints the
 * mark beneath it.
 */
#include "screens/translate/swipe_to_refine.h"

#include "views/kit/input/long_press.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/icon.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace orvel {

namespace {

constexpr double armingOffset = 64;
constexpr double maxOffset = 80;
constexpr double cardShare = 0.85;
constexpr int sideMargin = 12;
constexpr int verticalMargin = 3;
constexpr int markSize = 40;
constexpr int markInset = 16;

/// A share of the window, like a sent message, but never past the reading column's margins, so
/// that in a wide window the cards line up with the passage's pictures above them.
int cardWidthIn(int width) {
    // With a reading column at least as wide as the row, 400 gives min(340, 376) = 340 and 100
    // gives min(85, 76) = 76. A row of 20 gives 0, not -4.
    return std::max(
        0, std::min(qRound(width * cardShare), std::min(width, readingWidth) - 2 * sideMargin));
}

} // namespace

SwipeToRefine::SwipeToRefine(QWidget* card, Callback onSwipe)
    : _card(card), _onSwipe(std::move(onSwipe)) {
    card->setParent(this);
    card->installEventFilter(this);
    for (QAbstractButton* button : card->findChildren<QAbstractButton*>()) {
        button->installEventFilter(this);
    }
}

int SwipeToRefine::heightForWidth(int width) const {
    return naturalHeight(*_card, cardWidthIn(width)) + 2 * verticalMargin;
}

QSize SwipeToRefine::sizeHint() const {
    return {readingWidth, heightForWidth(readingWidth)};
}

QRect SwipeToRefine::restingPlace() const {
    // The right edge of a reading column centred in the row, less the margin. In a row narrower
    // than the column this is simply width() - 12.
    const int end = (width() + std::min(width(), readingWidth)) / 2 - sideMargin;
    const int cardWidth = cardWidthIn(width());
    return {end - cardWidth, verticalMargin, cardWidth, height() - 2 * verticalMargin};
}

void SwipeToRefine::place() {
    // The offset is added before mirroring, so a positive one moves the card towards the end side
    // in either layout direction.
    _card->setGeometry(QStyle::visualRect(layoutDirection(), rect(),
                                          restingPlace().translated(qRound(_offset.value()), 0)));
    update();
}

bool SwipeToRefine::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange) {
        place();
    }
    return QWidget::event(event);
}

bool SwipeToRefine::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (const auto* mouse = static_cast<QMouseEvent*>(event);
            mouse->button() != Qt::LeftButton) {
            // Another button opens the take's menu: the swipe under it ends and sends nothing.
            abandon();
        } else if (_enabled) {
            _pointer = mouse->globalPosition();
        }
        break;
    case QEvent::MouseMove:
        if (const auto* mouse = static_cast<QMouseEvent*>(event);
            _pointer && mouse->buttons().testFlag(Qt::LeftButton)) {
            follow(*static_cast<QWidget*>(watched), mouse->globalPosition());
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            release();
        }
        break;
    default:
        break;
    }
    return false;
}

void SwipeToRefine::follow(QWidget& pressed, QPointF position) {
    const QPointF moved = position - *_pointer;
    if (!_swiping) {
        if (moved.manhattanLength() <= pressSlop) {
            return;
        }
        if (std::abs(moved.y()) > std::abs(moved.x())) {
            // A mostly vertical drag is no swipe: without _pointer its later moves are ignored
            // until the next press.
            _pointer.reset();
            return;
        }
        _swiping = true;
        QEvent taken(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(&pressed, &taken);
    }
    _pointer = position;
    const double forward = isRightToLeft() ? -moved.x() : moved.x();
    // Each step adds to the clamped offset, so distance past the limit is not stored: 70 plus 30
    // stops at 80, and 20 back gives 60 at once.
    _offset.jumpTo(std::clamp(_offset.value() + forward, 0.0, maxOffset));
    // Arming latches: a card that reached 64 and is then dragged back still runs the action on
    // release.
    _armed = _armed || _offset.value() >= armingOffset;
}

void SwipeToRefine::release() {
    _pointer.reset();
    if (std::exchange(_swiping, false)) {
        _offset.animateTo(0);
    }
    // The flags are cleared before the callback, which finds the swipe already ended.
    if (std::exchange(_armed, false)) {
        _onSwipe();
    }
}

void SwipeToRefine::abandon() {
    // Must come first, or release() would run the action.
    _armed = false;
    release();
}

void SwipeToRefine::paintEvent(QPaintEvent*) {
    const double progress = std::min(_offset.value() / armingOffset, 1.0);
    if (progress <= 0) {
        return;
    }
    const QRect spot = QStyle::visualRect(
        layoutDirection(), rect(), {restingPlace().left() + markInset, 0, markSize, height()});
    // At an offset of 32 progress is 0.5 and the scale 0.8, so the disc is 32 pixels wide.
    const double scale = 0.6 + 0.4 * progress;
    const QRectF disc = centeredIn(spot, QSizeF(markSize, markSize) * scale);
    QPainter painter(this);
    painter.setOpacity(progress);
    drawBox(painter, disc,
            {.color = _armed ? colors::primary : colors::primaryContainer, .radius = fullyRound});
    drawIcon(painter, disc, Icon::AutoFixHigh, _armed ? colors::onPrimary : colors::onSurface,
             qRound(20 * scale));
}

} // namespace orvel
