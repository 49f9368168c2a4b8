#pragma once

#include <QString>

namespace orvel {

/// A random (version 4) UUID in lower case, with hyphens and without braces.
[[nodiscard]] QString newUuid();

} // namespace orvel
