#pragma once

#include <QString>

namespace orvel {

// Qt has no call for either kind of sync. These stand below utils/, which makes files durable
// with them, so they use nothing but Qt.

/// Waits until what was written through the open file descriptor is on the disk.
[[nodiscard]] bool syncFileHandle(int handle);

/// Waits until the names in the folder are on the disk. Best effort: some file systems cannot
/// sync a folder, and some systems need not.
void syncFolder(const QString& path);

/// Waits until everything written to the volume that holds `path` is on the disk, in one call.
/// False where the system has no such call or it failed: the caller then syncs file by file.
[[nodiscard]] bool syncVolumeOf(const QString& path);

} // namespace orvel
