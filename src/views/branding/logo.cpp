/*
 * Provides the logo from one SVG resource, as a widget of a given size and as a window icon drawn
 * at three sizes.
 */
#include "views/branding/logo.h"

#include "views/kit/controls/icon_view.h"

#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace orvel {
namespace {

constexpr QLatin1StringView logoResource(":/assets/images/logo.svg");

} // namespace

QWidget* orvelLogo(int size) {
    return new SvgPicture(logoResource, {size, size});
}

QIcon orvelIcon() {
    QSvgRenderer logo{QString(logoResource)};
    QIcon icon;
    for (const int size : {32, 64, 128}) {
        QPixmap picture(size, size);
        // A new pixmap's content is undefined, so it is cleared before the logo is drawn.
        picture.fill(colors::transparent);
        QPainter painter(&picture);
        logo.render(&painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace orvel
