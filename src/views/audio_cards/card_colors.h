#pragma once

#include "views/kit/theme/colors.h"

/// The colours that mean the same on every audio card.
namespace orvel::colors {

inline constexpr QColor playingAccent = orange900;
inline constexpr QColor scriptureAccent = green800;
inline constexpr QColor selectionAccent = blue800;

} // namespace orvel::colors
