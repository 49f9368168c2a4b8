#pragma once

#include <QString>

namespace orvel {

/// Whether content with this usage restriction may be shown inside the application only.
[[nodiscard]] bool isAppOnlyUsage(QStringView restriction);

/// As much of such content as may be copied at once, cut between words where that keeps most of it.
[[nodiscard]] QString capAppOnlyCopySpan(QStringView text);

} // namespace orvel
