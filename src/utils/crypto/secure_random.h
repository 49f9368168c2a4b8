#pragma once

#include <QByteArray>

namespace orvel {

/// Bytes from a cryptographically secure source.
[[nodiscard]] QByteArray secureRandomBytes(int count);

} // namespace orvel
