/*
 * Turns the SVG sources of the icons into tinted pixmaps and draws them. `drawIcon` asks
 * `iconPixmap` for the picture, which comes from the application-wide `QPixmapCache` or, failing
 * that, from `render`. Sizes are in logical pixels, and the painter's device supplies the scale
 * and the painter the reading direction.
 */
#include "views/kit/theme/icon.h"

#include "utils/literals.h"
#include "views/kit/theme/painting.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <string_view>

namespace orvel {

namespace {

struct IconSource {
    std::string_view name;
    std::string_view svg;
};

// In the order of `Icon`.
constexpr IconSource sources[] = {
    {},
#include "views/kit/theme/icon_sources.inc"
};

bool followsReadingDirection(std::string_view name) {
    constexpr std::string_view mirrored[] = {"arrow_back",
                                             "arrow_back_ios",
                                             "arrow_forward",
                                             "arrow_forward_ios",
                                             "chevron_left",
                                             "chevron_right",
                                             "drive_file_move",
                                             "help_outline",
                                             "label",
                                             "list",
                                             "logout",
                                             "navigate_before",
                                             "navigate_next",
                                             "notes",
                                             "open_in_new",
                                             "playlist_add",
                                             "redo",
                                             "reply",
                                             "send",
                                             "short_text",
                                             "south_east",
                                             "subdirectory_arrow_right",
                                             "undo"};
    // Compares the part before a colon, so variants of a name share its entry; without a colon
    // `find` gives `npos` and the whole name counts. The match is exact: `label` doesn't cover a
    // longer name that begins with it.
    return std::ranges::find(mirrored, name.substr(0, name.find(':'))) != std::end(mirrored);
}

QPixmap render(const IconSource& source, const QColor& color, int pixels, bool mirrored) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // `fromRawData` doesn't copy the text, which is fine as the renderer is gone by the end of the
    // statement.
    QSvgRenderer(
        QByteArray::fromRawData(source.svg.data(), static_cast<qsizetype>(source.svg.size())))
        .render(&painter);
    // Keeps the coverage of the drawn shape and replaces its colours, so those in the SVG don't
    // matter. A translucent `color` makes the icon translucent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QPixmap::fromImage(image.mirrored(mirrored, false));
}

} // namespace

QPixmap iconPixmap(const QPainter& painter, Icon icon, const QColor& color, int size) {
    if (icon == Icon::None || size <= 0) {
        return {};
    }
    // Relies on `sources` keeping the order of `Icon`: an entry out of place would shift the
    // pictures.
    const IconSource& source = sources[static_cast<std::size_t>(icon)];
    const bool mirrored =
        directionOf(painter) == Qt::RightToLeft && followsReadingDirection(source.name);
    const double ratio = painter.device()->devicePixelRatioF();
    // A size of 24 at a scale of 1.5 is rendered at 36 pixels, so it stays sharp.
    const int pixels = qRound(size * ratio);
    // Whatever changes the pixels must be in the key. An icon that isn't mirrored shares one entry
    // between both reading directions.
    const QString key = u"icon:%1:%2:%3:%4"_s.arg(static_cast<int>(icon))
                            .arg(color.rgba())
                            .arg(pixels)
                            .arg(mirrored);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = render(source, color, pixels, mirrored);
        pixmap.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, pixmap);
    }
    // Copies the pixels only where two sizes at two scales come to the same pixels.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void drawIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, int size) {
    const QPixmap pixmap = iconPixmap(painter, icon, color, size);
    if (pixmap.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is in logical units and the source in the pixmap's own pixels, hence `size` for
    // one and `pixmap.rect()` for the other.
    painter.drawPixmap(centeredIn(rect, QSizeF(size, size)), pixmap, pixmap.rect());
}

} // namespace orvel
