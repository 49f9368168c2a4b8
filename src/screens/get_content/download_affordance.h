#pragma once

#include "screens/get_content/content_rows.h"

#include <QRect>

#include <chrono>

class QPainter;

namespace orvel {

class TextBlockMemo;

/// The width of the cell of one download control.
inline constexpr int affordanceWidth = 60;

/// Paints a download control in the middle of its cell. A ring without a value shows its spinner
/// as it stands at `spinnerTime`.
void drawAffordance(QPainter& painter, const QRect& cell, const Affordance& affordance,
                    const TextBlockMemo& texts, std::chrono::milliseconds spinnerTime);

/// The part of the cell that takes taps.
[[nodiscard]] QRect affordanceTarget(const QRect& cell);

} // namespace orvel
