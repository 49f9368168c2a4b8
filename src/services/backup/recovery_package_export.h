#pragma once

#include "services/backup/backup_state_service.h"
#include "utils/task.h"

#include <optional>

namespace orvel {

class Clock;
class IdentityService;
class OrvelAppState;
class PreferenceStore;
class RecoveryPackageService;
class SecureStore;

/// Where a package's content comes from.
struct RecoveryExportSources {
    OrvelAppState& state;
    IdentityService& identity;
    /// The trust circles, read afresh for each package.
    SecureStore& secrets;
    /// The custom passages.
    PreferenceStore& preferences;
    const Clock& clock;
};

/// Writes a package of every project, with its takes and their audio, comments, passages, images
/// and backup state (`states`, by local project id), the identity and its people. Gives its path,
/// or none while the install has no loaded identity.
[[nodiscard]] QCoro::Task<std::optional<QString>>
exportRecoveryPackageOfAllProjects(RecoveryPackageService& packages, RecoveryExportSources sources,
                                   ManagedCloudBackupStateService::States states);

} // namespace orvel
