#pragma once

#include <QStringList>

#include <optional>

namespace orvel {

class AppFolders;

/// What a wipe leaves in the profile while it runs: the folders and exported files that only the
/// stores it clears could name. A wipe cut short by the end of the process is finished by the next
/// start, which would otherwise find the stores empty and never learn of the files.
struct EmergencyDeleteMarker {
    /// Folders to empty.
    QStringList roots;
    /// Files to delete.
    QStringList exports;

    bool operator==(const EmergencyDeleteMarker&) const = default;
};

/// Beside the application support folder, never inside a folder that the wipe empties.
[[nodiscard]] QString emergencyDeleteMarkerPath(const AppFolders& folders);
[[nodiscard]] bool hasEmergencyDeleteMarker(const AppFolders& folders);

/// Replaces the marker in one step, for its owner alone. Throws `FileError`.
void writeEmergencyDeleteMarker(const AppFolders& folders, const EmergencyDeleteMarker& marker);

/// The marker as far as it may be trusted: only folders that this profile's wipe could have
/// named, and only absolute file paths. None when there is no marker or it cannot be read.
[[nodiscard]] std::optional<EmergencyDeleteMarker>
readEmergencyDeleteMarker(const AppFolders& folders);

void removeEmergencyDeleteMarker(const AppFolders& folders);

} // namespace orvel
