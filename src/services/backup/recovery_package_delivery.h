#pragma once

#include "platform/folders/app_folders.h"
#include "services/backup/recovery_package_export.h"

#include <QString>
#include <QStringList>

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
    /// The names of the projects that it could not hold, as stored.
    QStringList leftOut{};
    /// The takes, voice notes and pictures that it left out, their files unreadable.
    QList<UnreadableMedia> unreadable{};
};

/// Writes a recovery package of every project and hands it on: the backup sheet's Export. A small
/// value, made once with the install's sources; each export has its own writer of packages, which
/// lives until the export ends, so a view that closes first stops nothing under it.
class RecoveryExport {
public:
    RecoveryExport(RecoveryExportSources sources, FileDelivery& delivery, AppFolders folders);

    /// Whether the install has a loaded identity to put in a package.
    [[nodiscard]] bool hasIdentity() const;

    /// Sweeps stale packages, writes one of every project, with the backup states `states`, and
    /// hands it on through `view`, which may close during any wait. The package written stays
    /// only while a receiving application may still be reading it; the sweep of stale ones takes
    /// it later.
    [[nodiscard]] QCoro::Task<RecoveryPackageDelivery>
    deliver(ManagedCloudBackupStateService::States states,
            std::shared_ptr<DeliveryView> view) const;

private:
    RecoveryExportSources _sources;
    FileDelivery* _delivery;
    AppFolders _folders;
};

} // namespace orvel
