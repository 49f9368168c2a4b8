/*
 * Draws a picture file as a rounded thumbnail, reading it from the paint event once the size in
 * device pixels is known. A plain box stands in until the first reading ends, and stays with an
 * icon on it if the file is unreadable.
 */
#include "views/images/image_thumbnail.h"

#include "services/images/image_codec.h"
#include "utils/async.h"
#include "views/kit/theme/icon.h"

#include <QPainter>

namespace orvel {

ImageThumbnail::ImageThumbnail(const Options& options)
    : _path(options.path), _radius(options.radius) {
    setFixedSize(options.size);
    setTooltip(options.tooltip);
    setOnTap(options.onTap);
    if (!options.onTap) {
        // Only a picture, which a reader must not offer as a button.
        setAccessibleRole(QAccessible::Graphic);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QCoro::Task<> ImageThumbnail::load(QSize pixels) {
    // Noted before the wait, so repaints in the meantime do not start the same reading again.
    _requestedPixels = pixels;
    _image = co_await guarded(
        this, offThread([path = _path, pixels] { return loadThumbnail(path, pixels); }));
    update();
}

void ImageThumbnail::paintEvent(QPaintEvent*) {
    // A box of 64 at a ratio of 2 asks for 128 pixels a side; moving to a screen with another
    // ratio reads the file anew.
    if (const QSize pixels = size() * devicePixelRatioF(); pixels != _requestedPixels) {
        launch(load(pixels));
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (_image && !_image->isNull()) {
        QBrush picture(*_image);
        // Shrinks the device pixels back to the box: 128 pixels in a width of 64 are scaled by
        // 0.5.
        picture.setTransform(QTransform::fromScale(double(width()) / _image->width(),
                                                   double(height()) / _image->height()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(picture);
        painter.drawRoundedRect(rect(), _radius, _radius);
    } else {
        drawBox(painter, rect(), {.color = colors::surfaceContainerHighest, .radius = _radius});
    }
    if (isBroken()) {
        drawIcon(painter, rect(), Icon::BrokenImage, colors::onSurfaceVariant);
    }
    drawInk(painter, rect(), _radius, colors::white);
}

} // namespace orvel
