/*
 * Shows one picture of a list and lets the user slide between pages, zoom and pan. The current
 * page and its neighbours are read on workers and kept; pages further off are dropped. Input ends
 * in turn(), which changes the page and resets the view, or in zoomAround() and panTo(), which
 * keep zoom and pan within bounds. Zooming in may have the current picture read again at a larger
 * size, and that copy is drawn in place of the first.
 */
#include "views/images/image_pager.h"

#include "views/kit/controls/accessibility.h"

#include "services/images/image_codec.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace orvel {

namespace {

constexpr double turnDistance = 64;
constexpr double zoomStep = 1.25;
constexpr double doubleClickZoom = 2.5;
// The angle that one notch of an ordinary wheel reports, in eighths of a degree.
constexpr double wheelNotch = 120;
constexpr int brokenIconSize = 64;
/// Of the one picture read again for zooming, at most: it still fits into modest memory.
constexpr int zoomedImageMaxSide = 5000;

int longerSide(QSizeF size) {
    return static_cast<int>(std::ceil(std::max(size.width(), size.height())));
}

IconButton* sideButton(Icon icon, const QString& tooltip, Callback onTap) {
    return new IconButton({.icon = icon,
                           .tooltip = tooltip,
                           .kind = ButtonKind::Filled,
                           .color = faded(colors::grey900, 0.7),
                           .contentColor = colors::white,
                           .onTap = std::move(onTap)});
}

} // namespace

ImagePager::ImagePager(const Ui& ui, QList<ImageAsset> images, int index, double maxZoom)
    : _images(std::move(images)),
      _index(index),
      _maxZoom(maxZoom),
      _previous(sideButton(Icon::ChevronLeft, ui.l10n().previousImage(), [this] { turn(-1); })),
      _next(sideButton(Icon::ChevronRight, ui.l10n().nextImage(), [this] { turn(1); })) {
    setFocusPolicy(Qt::StrongFocus);
    makePicture(*this);
    // Without this event() would get no pinch gestures.
    grabGesture(Qt::PinchGesture);
    setLayout(row({.padding = 8}, {_previous, spacer(), _next}));
    preparePage();
}

QString ImagePager::counterText() const {
    return _images.size() < 2 ? QString() : u"%1 / %2"_s.arg(_index + 1).arg(_images.size());
}

void ImagePager::turn(int step) {
    if (hasPage(_index + step)) {
        _index += step;
        _zoom = 1;
        _pan = {};
        _sharp = {};
        // Clearing `_sharpened` as well makes loadSharp() drop a larger copy still being read for
        // the page just left.
        _sharpened = -1;
        // Keeps the pages where they are on screen while `_index` changes. At a width of 800, left
        // to right, a drag to -100 has the next page at 700; the slide becomes 700, and that page
        // glides on to 0.
        _slide.jumpTo(_slide.value() + step * forward() * width());
        // Taken before preparePage(), which may hide the side button that was just pressed.
        setFocus();
        preparePage();
        emit pageChanged();
    }
    // Also reached past either end, where the dragged page just slides back.
    _slide.animateTo(0);
}

void ImagePager::preparePage() {
    setShown(*_previous, hasPage(_index - 1));
    setShown(*_next, hasPage(_index + 1));
    _pictures.removeIf([this](const auto& page) { return std::abs(page.key() - _index) > 1; });
    // The current page comes first, so its reading starts before its neighbours'.
    for (const int index : {_index, _index + 1, _index - 1}) {
        // A page still loading has an entry too, so it is not read twice.
        if (hasPage(index) && !_pictures.contains(index)) {
            launch(load(index));
        }
    }
    update();
}

QCoro::Task<> ImagePager::load(int index) {
    _pictures.insert(index, std::nullopt);
    const QImage image = co_await guarded(
        this, offThread([path = _images.at(index).path] { return loadImage(path); }));
    // The user may have turned on during the reading, and preparePage() dropped the page; it is
    // not put back.
    if (_pictures.contains(index)) {
        _pictures.insert(index, image);
        // A zoom made while the page was loading found no picture to sharpen, so it is done now.
        if (index == _index && _zoom > 1) {
            sharpen();
        }
        update();
    }
}

void ImagePager::sharpen() {
    const std::optional<QImage> picture = _pictures.value(_index);
    // A picture smaller than it could be read was read whole.
    if (_sharpened == _index || !picture || longerSide(picture->size()) < storedImageMaxSide) {
        return;
    }
    // In device pixels: a picture fitted to 1000 wide, at a zoom of 5 and a ratio of 2, would need
    // 10000 and is held to 5000.
    const int side = std::min(zoomedImageMaxSide,
                              longerSide(fittedSize(_index) * _maxZoom * devicePixelRatioF()));
    if (side > longerSide(picture->size())) {
        // Set before the reading starts, so further zoom steps do not start it again; it stays set
        // when the reading fails.
        _sharpened = _index;
        launch(loadSharp(_index, side));
    }
}

QCoro::Task<> ImagePager::loadSharp(int index, int side) {
    QImage image = co_await guarded(
        this, offThread([path = _images.at(index).path, side] { return loadImage(path, side); }));
    // A picture that was already read whole, as the stored ones are, is not held twice.
    const std::optional<QImage> shown = _pictures.value(index);
    if (index == _sharpened && !image.isNull() && shown && image.size() != shown->size()) {
        _sharp = std::move(image);
        update();
    }
}

QSizeF ImagePager::fittedSize(int index) const {
    const QImage image = _pictures.value(index).value_or(QImage());
    return image.isNull() ? QSizeF(0, 0) : QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
}

// Keeps the point under `anchor` in place, unless panTo() has to limit the pan. With the anchor
// 100 right of the middle, no pan and a zoom from 1 to 2, the pan becomes -100. `_zoom` changes
// first because panTo() reckons with it.
void ImagePager::zoomAround(QPointF anchor, double zoom) {
    const double previous = std::exchange(_zoom, std::clamp(zoom, 1.0, _maxZoom));
    const QPointF fromMiddle = anchor - QRectF(rect()).center();
    panTo(fromMiddle - (fromMiddle - _pan) * (_zoom / previous));
    if (_zoom > 1) {
        sharpen();
    }
}

void ImagePager::panTo(QPointF pan) {
    // Half of what hangs over the widget: 800 by 400 at zoom 2 in a widget of 800 by 600 may move
    // 400 sideways and 100 up or down. A side that fits gets 0 and stays centred.
    const QSizeF slack = ((fittedSize(_index) * _zoom - QSizeF(size())) / 2).expandedTo({0, 0});
    _pan = {std::clamp(pan.x(), -slack.width(), slack.width()),
            std::clamp(pan.y(), -slack.height(), slack.height())};
    update();
}

void ImagePager::drawPage(QPainter& painter, int index) const {
    const std::optional<QImage> image = _pictures.value(index);
    const QRectF page =
        QRectF(rect()).translated(_slide.value() + (index - _index) * forward() * width(), 0);
    if (!image || !page.intersects(rect())) {
        return;
    }
    if (image->isNull()) {
        drawIcon(painter, page, Icon::BrokenImage, faded(colors::white, 0.54), brokenIconSize);
    } else if (index == _index) {
        // Both copies fill the same rectangle, so the sharper one takes over without a jump.
        painter.drawImage(centeredIn(page, fittedSize(index) * _zoom).translated(_pan),
                          _sharp.isNull() || _zoom == 1 ? *image : _sharp);
    } else {
        painter.drawImage(centeredIn(page, fittedSize(index)), *image);
    }
}

void ImagePager::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The current page is drawn last and lies on top where pages overlap.
    for (const int index : {_index - 1, _index + 1, _index}) {
        drawPage(painter, index);
    }
}

bool ImagePager::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        const QGesture* gesture = static_cast<QGestureEvent*>(event)->gesture(Qt::PinchGesture);
        if (const auto* pinch = qobject_cast<const QPinchGesture*>(gesture)) {
            // The pinch takes over from a drag its first finger may have begun, and undoes the
            // slide.
            _dragPosition.reset();
            _slide.jumpTo(0);
            zoomAround(mapFromGlobal(pinch->centerPoint()), _zoom * pinch->scaleFactor());
            return true;
        }
    } else if (event->type() == QEvent::Resize) {
        // The new size changes how far the picture may move, so the old pan is limited again.
        panTo(_pan);
    } else if (event->type() == QEvent::Show) {
        setFocus();
    }
    return QWidget::event(event);
}

void ImagePager::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _dragPosition = event->position();
    } else {
        event->ignore();
    }
}

void ImagePager::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragPosition) {
        return;
    }
    // The stored position moves along, so this is the step since the last event.
    const QPointF moved = event->position() - std::exchange(*_dragPosition, event->position());
    if (_zoom > 1) {
        panTo(_pan + moved);
    } else if (_images.size() > 1) {
        _slide.jumpTo(_slide.value() + moved.x());
    }
}

void ImagePager::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button, which began the drag, ends it and turns the page.
    if (event->button() != Qt::LeftButton || !std::exchange(_dragPosition, std::nullopt)) {
        return;
    }
    if (std::abs(_slide.value()) >= turnDistance) {
        // Dragging left uncovers the page on the right, which is the next one only where forward()
        // is 1.
        turn(_slide.value() < 0 ? forward() : -forward());
    } else {
        _slide.animateTo(0);
    }
}

void ImagePager::mouseDoubleClickEvent(QMouseEvent* event) {
    zoomAround(event->position(), _zoom > 1 ? 1 : doubleClickZoom);
}

void ImagePager::wheelEvent(QWheelEvent* event) {
    // Finer wheels work in proportion: a turn of 30, a quarter notch, zooms by the fourth root of
    // `zoomStep`.
    zoomAround(event->position(), _zoom * std::pow(zoomStep, event->angleDelta().y() / wheelNotch));
}

void ImagePager::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
        !event->modifiers().testFlag(Qt::AltModifier)) {
        turn(key == Qt::Key_Right ? forward() : -forward());
    } else if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        zoomAround(QRectF(rect()).center(), _zoom * zoomStep);
    } else if (key == Qt::Key_Minus) {
        zoomAround(QRectF(rect()).center(), _zoom / zoomStep);
    } else {
        event->ignore();
    }
}

} // namespace orvel
