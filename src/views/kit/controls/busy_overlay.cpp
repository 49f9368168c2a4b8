/*
 * Stretches a dimming layer over the host and finds the ring a place on it. One event filter
 * serves both the host, whose resizes set the overlay's geometry, and the pieces given to
 * `keepClearOf`, whose moves, resizes and visibility only move the ring.
 */
#include "views/kit/controls/busy_overlay.h"

#include "views/kit/controls/progress.h"

#include <QEvent>
#include <QPainter>

namespace orvel {

BusyOverlay::BusyOverlay(QWidget* host, const QColor& ringColor)
    : QWidget(host), _ring(new ProgressRing({.color = ringColor})) {
    setAttribute(Qt::WA_NoMousePropagation);
    _ring->setParent(this);
    host->installEventFilter(this);
    hide();
}

void BusyOverlay::keepClearOf(std::initializer_list<QWidget*> content) {
    _clearOf = {content.begin(), content.end()};
    for (QWidget* piece : content) {
        piece->installEventFilter(this);
    }
    placeRing();
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeRing();
    } else if (watched != parentWidget() && (type == QEvent::Move || type == QEvent::Resize ||
                                             type == QEvent::Show || type == QEvent::Hide)) {
        placeRing();
    }
    return false;
}

void BusyOverlay::showEvent(QShowEvent*) {
    // Takes the host's size afresh, since no resize need have come since construction.
    setGeometry(parentWidget()->rect());
    placeRing();
    // Siblings created after the overlay would otherwise lie above it.
    raise();
}

void BusyOverlay::placeRing() {
    QRect ring({}, _ring->sizeHint());
    ring.moveCenter(rect().center());
    QRect kept;
    for (const QPointer<QWidget>& piece : _clearOf) {
        // A destroyed piece reads as null, and a hidden one claims no room.
        if (piece && piece->isVisibleTo(parentWidget())) {
            kept |= QRect(piece->mapTo(parentWidget(), QPoint()), piece->size());
        }
    }
    if (kept.intersects(ring)) {
        // In a host 400 high, pieces from 150 to 249 leave 150 on either side, and the tie goes
        // above.
        const QRect above(0, 0, width(), kept.top());
        const QRect below(0, kept.bottom() + 1, width(), height() - kept.bottom() - 1);
        ring.moveCenter((above.height() >= below.height() ? above : below).center());
    }
    _ring->setGeometry(ring);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colors::dimming);
}

} // namespace orvel
