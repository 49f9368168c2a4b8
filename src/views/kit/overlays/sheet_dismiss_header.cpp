/*
 * Turns presses on the top row of a sheet into drag distances, a release speed and requests to
 * close. It moves nothing itself: a press sets the origin, each move with the left button held
 * reports the distance from it, and the release reports the end, even after a plain tap.
 */
#include "views/kit/overlays/sheet_dismiss_header.h"

#include "views/kit/input/focus_order.h"
#include "views/kit/input/long_press.h"
#include "views/kit/ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace orvel {

namespace {
constexpr QSizeF handleSize{40, 5};
constexpr int leastHeight = 32;
constexpr qint64 flingExpiryMs = 100;
constexpr qint64 shortestSampleMs = 16;
} // namespace

SheetDismissHeader::SheetDismissHeader()
    : _close(new IconButton({.icon = Icon::Close, .onTap = [this] { emit closeRequested(); }})),
      _closeText(&AppLocalizations::closeButton),
      _row(row({.padding = {8, 0}}, {_close, spacer()})) {
    setLayout(_row);
    setMinimumHeight(leastHeight);
    setCursor(Qt::OpenHandCursor);
    _close->hide();
    placeFocusLast(*_close);
    onLanguageOnceShown(
        this, [this](const AppLocalizations& l10n) { _close->setTooltip((l10n.*_closeText)()); });
}

void SheetDismissHeader::setClosable(bool closable) {
    _close->setVisible(closable);
}

void SheetDismissHeader::setCloseText(QString (AppLocalizations::*text)() const) {
    // Only stores which text to use. The tooltip reads it when the language callback runs, so set
    // it before the header is shown.
    _closeText = text;
}

void SheetDismissHeader::setHandleColor(const QColor& color) {
    _handleColor = color;
    update();
}

void SheetDismissHeader::addTrailing(QWidget* widget) {
    _row->add(widget);
}

QRectF SheetDismissHeader::handle() const {
    // Centred in the least height and not in the whole row, so a tall trailing widget does not
    // push the handle down.
    return centeredIn(QRectF(0, 0, width(), leastHeight), handleSize);
}

void SheetDismissHeader::setHandleShown(bool shown) {
    if (std::exchange(_handleShown, shown) != shown) {
        update();
    }
}

void SheetDismissHeader::paintEvent(QPaintEvent*) {
    if (_handleShown) {
        QPainter painter(this);
        drawBox(painter, handle(), {.color = _handleColor, .radius = 3});
    }
}

// Only the left button drags the sheet, as only it presses a button: a right click on the handle
// closes nothing, and one during a drag does not start it again from where the pointer is.
void SheetDismissHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Global, because the header moves along with the panel it drags and a local position would
    // shift under the pointer.
    _originY = event->globalPosition().toPoint().y();
    _distance = 0;
    _velocity = 0;
    _sinceMove.start();
}

void SheetDismissHeader::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    const int distance = event->globalPosition().toPoint().y() - _originY;
    // 12 pixels in 20 ms make 600 per second. Samples shorter than 16 ms count as 16, so two
    // events in the same millisecond neither divide by zero nor look like a fling.
    _velocity = (distance - _distance) * 1000.0 /
                static_cast<double>(std::max(_sinceMove.restart(), shortestSampleMs));
    _distance = distance;
    emit dragged(distance);
}

void SheetDismissHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool isTap = std::abs(_distance) <= pressSlop;
    // A tap, or a pointer held still for over 100 ms before the release, reports no speed, so an
    // earlier quick move does not close the sheet.
    emit dragEnded(_distance, isTap || _sinceMove.hasExpired(flingExpiryMs) ? 0 : _velocity);
    if (isTap && _close->isVisible() &&
        handle().adjusted(-16, -16, 16, 16).contains(event->position())) {
        emit closeRequested();
    }
}

} // namespace orvel
