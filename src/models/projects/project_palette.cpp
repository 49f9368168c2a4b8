#include "models/projects/project_palette.h"

namespace orvel {

QColor projectPaletteColor(int index) {
    constexpr QRgb palette[projectPaletteSize] = {
        0xFF3F51B5, // indigo
        0xFF009688, // teal
        0xFFFF9800, // orange
        0xFFE91E63, // pink
        0xFF4CAF50, // green
        0xFF9C27B0, // purple
        0xFFFFC107, // amber
        0xFF00BCD4, // cyan
        0xFFF44336, // red
        0xFFCDDC39, // lime
        0xFF2196F3, // blue
        0xFF795548, // brown
    };
    return palette[index >= 0 && index < projectPaletteSize ? index : 0];
}

} // namespace orvel
