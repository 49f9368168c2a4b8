/*
 * Renders the source into a pixmap once, then repaints that over the host while a tween runs from
 * 0 to 1, setting opacity and offset together. The overlay is a child of the host and deletes
 * itself when the tween reaches 1.
 */
#include "views/kit/overlays/afterimage.h"

#include "views/kit/theme/colors.h"
#include "views/kit/theme/motion.h"

#include <QPainter>
#include <QWidget>

namespace orvel {

namespace {

class Afterimage : public QWidget {
public:
    Afterimage(QWidget& host, QWidget& source, QPoint travel, const QColor& scrim)
        : QWidget(&host),
          _picture(source.size() * source.devicePixelRatioF()),
          _origin(source.mapTo(&host, QPoint())),
          _travel(travel),
          _scrim(scrim) {
        // The pixmap is sized in device pixels: 100 by 50 at a ratio of 2 takes 200 by 100. The
        // ratio must be set before rendering.
        _picture.setDevicePixelRatio(source.devicePixelRatioF());
        // A new pixmap holds undefined pixels until it is filled.
        _picture.fill(colors::transparent);
        source.render(&_picture, {}, {}, QWidget::DrawChildren);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(host.rect());
        show();
        _progress.animateTo(1, motion::quick);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(1 - _progress.value());
        painter.fillRect(rect(), colorOr(_scrim, colors::transparent));
        painter.drawPixmap(_origin + _travel * _progress.value(), _picture);
    }

private:
    QPixmap _picture;
    QPoint _origin;
    QPoint _travel;
    QColor _scrim;
    Tween _progress{this, 0, [this] { _progress.value() < 1 ? update() : deleteLater(); }};
};

} // namespace

void leaveAfterimage(QWidget& host, QWidget& source, QPoint travel, const QColor& scrim) {
    if (isMotionEnabled(host)) {
        new Afterimage(host, source, travel, scrim);
    }
}

} // namespace orvel
