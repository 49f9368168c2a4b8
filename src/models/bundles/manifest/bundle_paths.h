#pragma once

#include <QString>

namespace orvel {

/// Whether an entry name stays inside the folder it is extracted into, on every system: relative,
/// with "/" between non-empty parts, and without "..", "." parts, backslashes or colons.
[[nodiscard]] bool isSafeBundlePath(QStringView path);

/// Whether an id from outside can stand as one file or folder name on every system: not empty,
/// not "." or "..", and without slashes, backslashes or colons.
[[nodiscard]] bool isSafeBundleFileName(QStringView name);

} // namespace orvel
