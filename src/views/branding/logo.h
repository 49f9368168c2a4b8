#pragma once

class QIcon;
class QWidget;

namespace orvel {

/// The logo, `size` pixels wide and high.
[[nodiscard]] QWidget* orvelLogo(int size);
/// The logo as a window's icon.
[[nodiscard]] QIcon orvelIcon();

} // namespace orvel
