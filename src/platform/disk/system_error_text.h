#pragma once

#include <QStringView>

#include <optional>
#include <span>

namespace orvel {

/// The first of `codes` whose system text `message` holds, or none. Qt reports a failed file
/// operation by the system's text and not its code, and that text is in the language of the
/// moment: words of one language tell a reason only where nothing is translated.
[[nodiscard]] std::optional<int> systemErrorCodeIn(QStringView message, std::span<const int> codes);

} // namespace orvel
