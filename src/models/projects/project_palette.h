#pragma once

#include <QColor>

namespace orvel {

constexpr int projectPaletteSize = 12;

/// One of the colours that tell projects and collections apart; the first for an index outside.
[[nodiscard]] QColor projectPaletteColor(int index);

} // namespace orvel
