#include "views/kit/layout/surface.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace orvel {

Surface::Surface(const Decoration& decoration, QLayout* content) : _decoration(decoration) {
    if (content) {
        setLayout(content);
    }
}

void Surface::setDecoration(const Decoration& decoration) {
    if (std::exchange(_decoration, decoration) != decoration) {
        update();
    }
}

void Surface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBox(painter, rect(), _decoration);
}

Surface* card(const FlexItem& content, Padding padding) {
    return new Surface(cardDecoration, padded(padding, content));
}

QWidget* divider(Qt::Orientation orientation, const QColor& color) {
    auto* line = new Surface({.color = color});
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return line;
}

void setOpacity(QWidget& widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect && opacity < 1) {
        effect = new QGraphicsOpacityEffect;
        widget.setGraphicsEffect(effect);
    }
    if (effect) {
        effect->setOpacity(opacity);
        effect->setEnabled(opacity < 1);
    }
}

} // namespace orvel
