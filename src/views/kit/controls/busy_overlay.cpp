#include "views/kit/controls/busy_overlay.h"

#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"

#include <QEvent>
#include <QPainter>

namespace orvel {

BusyOverlay::BusyOverlay(QWidget* host, const QColor& ringColor) : QWidget(host) {
    setAttribute(Qt::WA_NoMousePropagation);
    setLayout(centered(new ProgressRing({.color = ringColor})));
    host->installEventFilter(this);
    hide();
}

bool BusyOverlay::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return false;
}

void BusyOverlay::showEvent(QShowEvent*) {
    setGeometry(parentWidget()->rect());
    raise();
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colors::dimming);
}

} // namespace orvel
