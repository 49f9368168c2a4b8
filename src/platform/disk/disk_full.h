#pragma once

#include <QStringView>

#include <optional>

namespace orvel {

/// The code of the system's error for a full disk whose text `message` holds, or none. Qt reports
/// a failed file operation by the system's text and not its code, and that text is in the
/// language of the moment, Qt's for its own operations and the C library's for the standard
/// ones: words of one language tell a full disk only where nothing is translated.
[[nodiscard]] std::optional<int> diskFullErrorCode(QStringView message);

} // namespace orvel
