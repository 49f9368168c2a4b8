#pragma once

#include <QColor>

namespace orvel {

/// The colour that tells an author apart, the same on every install.
[[nodiscard]] QColor authorSwatch(const QString& fingerprint);

} // namespace orvel
