#pragma once

#include <QString>

namespace orvel {

/// Whether an entry name stays inside the folder it is extracted into, on every system: relative,
/// with "/" between non-empty parts, and without "..", "." parts, backslashes or colons.
[[nodiscard]] bool isSafeBundlePath(QStringView path);

} // namespace orvel
