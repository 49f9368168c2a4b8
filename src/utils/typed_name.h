#pragma once

#include <QString>

namespace orvel {

/// A typed or pasted name, of a project, a collection or a passage, as it is kept: one line,
/// without the control characters that a font draws as boxes and without surrounding blanks.
[[nodiscard]] QString typedName(QStringView text);

} // namespace orvel
