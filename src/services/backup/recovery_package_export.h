#pragma once

#include "services/backup/backup_state_service.h"
#include "services/backup/unreadable_media.h"
#include "utils/task.h"

#include <QStringList>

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

/// A package written, and what it could not hold.
struct WrittenRecoveryPackage {
    QString path;
    /// The names of the projects left out, as stored: a project whose id cannot name a file, as an
    /// older install took in from a bundle, has no entry that a restore could unpack.
    QStringList leftOut;
    /// The takes, voice notes and pictures whose files could not be read.
    QList<UnreadableMedia> unreadable;
};

/// Writes a package of every project, with its takes and their audio, comments, passages, images
/// and backup state (`states`, by local project id), the identity and its people. Gives none while
/// the install has no loaded identity. A take, voice note or picture whose file cannot be read, for
/// want of rights or through damage, is left out as one whose file is gone is, so that it costs no
/// other its place in the package.
[[nodiscard]] QCoro::Task<std::optional<WrittenRecoveryPackage>>
exportRecoveryPackageOfAllProjects(RecoveryPackageService& packages, RecoveryExportSources sources,
                                   ManagedCloudBackupStateService::States states);

} // namespace orvel
