#include "screens/welcome/welcome_art.h"

#include "utils/literals.h"
#include "views/branding/logo.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

#include <QPainter>
#include <QSvgRenderer>

namespace orvel {

WelcomeArt::WelcomeArt() : _picture(new QSvgRenderer(u":/assets/images/welcome.svg"_s, this)) {
    Label* name = label(u"Orvel"_s, type::headlineLarge.semiBold().colored(colors::onPrimary));
    setLayout(column({.padding = {36, 32}}, {row({.spacing = 16}, {orvelLogo(56), name})}));
}

void WelcomeArt::paintEvent(QPaintEvent*) {
    // It covers the pane and stands on its bottom edge: only sky and the sides are ever cut off.
    const QSizeF covering =
        QSizeF(_picture->defaultSize()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QPointF origin((width() - covering.width()) / 2, height() - covering.height());
    QPainter painter(this);
    _picture->render(&painter, QRectF(origin, covering));
}

} // namespace orvel
