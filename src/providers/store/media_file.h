#pragma once

#include <QString>

namespace orvel {

class FolderPresence;

/// Whether the file that a record names is known not to be there. A path that stayed relative
/// cannot be looked for, so its file may well be. Throws when the disk cannot tell: that must not
/// pass for a loss, or the record would be dropped and its file swept.
[[nodiscard]] bool isMediaFileGone(const QString& path);
/// The same, asked through `files` for the many records of a load.
[[nodiscard]] bool isMediaFileGone(const QString& path, const FolderPresence& files);

} // namespace orvel
