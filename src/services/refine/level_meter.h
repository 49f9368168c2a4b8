#pragma once

#include <QList>
#include <QRectF>

namespace orvel {

/// At most 50 levels, each the mean of its share of `levels`.
[[nodiscard]] QList<double> downsampleWaveform(const QList<double>& levels);

/// The bars of a meter of this size, from left to right. Without levels they rest in a low,
/// even pattern, so that the meter shows before the first sound.
[[nodiscard]] QList<QRectF> levelMeterBars(const QList<double>& levels, QSizeF size);

} // namespace orvel
