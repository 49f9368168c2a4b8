#pragma once

#include <QColor>
#include <QPoint>

class QWidget;

namespace orvel {

/// Fades out a picture of `source` in `host`, moving it by `travel`, over a fading `scrim`. The
/// widget itself can go at once, and the picture takes no input.
void leaveAfterimage(QWidget& host, QWidget& source, QPoint travel = {}, const QColor& scrim = {});

} // namespace orvel
