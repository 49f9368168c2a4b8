/*
 * Draws an icon over an optional box, or an SVG, in widgets of fixed size. IconView keeps its
 * whole look in one options value: the setters change it and ask for a repaint, and paintEvent()
 * reads it back. The size hints return the minimum size, so they depend on setFixedSize() having
 * been called.
 */
#include "views/kit/controls/icon_view.h"

#include "views/kit/controls/accessibility.h"

#include <QPainter>
#include <QSvgRenderer>

namespace orvel {

IconView::IconView(const Options& options) : _options(options) {
    useKitAccessibility();
    const int side = std::max(options.size, options.boxSize);
    setFixedSize(side, side);
}

void IconView::setIcon(Icon icon) {
    _options.icon = icon;
    update();
}

void IconView::setColor(const QColor& color) {
    _options.color = color;
    update();
}

void IconView::setSize(int size) {
    _options.size = size;
    const int side = std::max(size, _options.boxSize);
    setFixedSize(side, side);
    update();
}

void IconView::setBox(const Decoration& box) {
    _options.box = box;
    update();
}

// Going through setSize() fits the widget again with the icon size unchanged.
void IconView::setBoxSize(int side) {
    _options.boxSize = side;
    setSize(_options.size);
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1 : opacity::disabled);
    // The box fills the whole widget and goes first, or it would cover the icon.
    drawBox(painter, rect(), _options.box);
    drawIcon(painter, rect(), _options.icon, _options.color, _options.size);
}

IconView* iconView(Icon icon, int size, const QColor& color) {
    return new IconView({.icon = icon, .size = size, .color = color});
}

IconView* avatar(Icon icon, int diameter, const QColor& fill, const QColor& color) {
    // Integer steps keep the icon size even: a diameter of 40 gives 12 * 2 = 24, and 44 gives 13 *
    // 2 = 26.
    return new IconView({.icon = icon,
                         .size = diameter * 3 / 10 * 2,
                         .color = color,
                         .boxSize = diameter,
                         .box = {.color = fill, .radius = fullyRound}});
}

SvgPicture::SvgPicture(const QString& resourcePath, QSize size)
    : _renderer(new QSvgRenderer(resourcePath, this)) {
    useKitAccessibility();
    _renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    setFixedSize(size);
}

void SvgPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    _renderer->render(&painter, rect());
}

} // namespace orvel
