#pragma once

#include "platform/folders/app_folders.h"
#include "services/backup/recovery_package_export.h"

#include <QString>

#include <memory>

namespace orvel {

class DeliveryView;
class FileDelivery;

/// How the export of a recovery package ended.
struct RecoveryPackageDelivery {
    enum class Outcome {
        /// The install has no loaded identity to put in a package.
        noIdentity,
        /// The package could not be made or handed on.
        failed,
        /// The view closed meanwhile, and is told nothing.
        viewClosed,
        /// The user closed the question of where it goes.
        dismissed,
        saved,
        sentToApp,
        /// The delivery ended without the package reaching anyone.
        notDelivered,
    };

    Outcome outcome = Outcome::failed;
    /// The name under which it was saved.
    QString savedName{};
};

/// Sweeps stale packages, writes one of every project and hands it on through `view`, which may
/// close during any wait. The package written stays only while a receiving application may still
/// be reading it; the sweep of stale ones takes it later.
[[nodiscard]] QCoro::Task<RecoveryPackageDelivery>
deliverRecoveryPackage(RecoveryPackageService& packages, RecoveryExportSources sources,
                       ManagedCloudBackupStateService::States states, FileDelivery& delivery,
                       AppFolders folders, std::shared_ptr<DeliveryView> view);

} // namespace orvel
