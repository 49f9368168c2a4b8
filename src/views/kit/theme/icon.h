#pragma once

#include "views/kit/theme/icon_names.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace orvel {

/// Draws `icon`, `size` pixels wide, in the middle of `rect`. Arrows and chevrons that point along
/// the reading direction are mirrored for right-to-left, as is the question mark, which Arabic
/// writes turned.
void drawIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, int size = 24);

/// What `drawIcon` draws, made for the painter's device, for a picture that draws it many times.
[[nodiscard]] QPixmap iconPixmap(const QPainter& painter, Icon icon, const QColor& color, int size);

} // namespace orvel
