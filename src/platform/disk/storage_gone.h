#pragma once

#include <QStringView>

#include <optional>

namespace orvel {

/// The code of the system's error for a file, folder or device that is gone, such as a memory
/// card pulled out, whose text `message` holds, or none. Told by the system's text in the
/// language of the moment, as `diskFullErrorCode` tells a full disk.
[[nodiscard]] std::optional<int> storageGoneErrorCode(QStringView message);

} // namespace orvel
