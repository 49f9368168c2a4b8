#pragma once

#include <QString>

#include <functional>

namespace orvel {

class AppLocalizations;

/// "2.5s" and "12s" within the first minute, then "1:30".
[[nodiscard]] QString formatGridTimeLabel(const AppLocalizations& l10n, double seconds);

/// The seconds from one gridline to the next: the shortest round interval for the zoom at which
/// no two labels of a waveform of this width collide. `widthOf` measures a label.
[[nodiscard]] double timeGridInterval(const AppLocalizations& l10n, double pixelsPerSecond,
                                      double width,
                                      const std::function<double(const QString&)>& widthOf);

} // namespace orvel
