#include "services/backup/recovery_package_export.h"

#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/project_backup.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "utils/async.h"
#include "utils/stored_path.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecoveryPackage, "orvel.recovery.package")

} // namespace

QCoro::Task<std::optional<WrittenRecoveryPackage>>
exportRecoveryPackageOfAllProjects(RecoveryPackageService& packages, RecoveryExportSources sources,
                                   ManagedCloudBackupStateService::States states) {
    IdentityService& identities = sources.identity;
    if (!identities.identity()) {
        co_return std::nullopt;
    }
    const DeviceIdentity identity = *identities.identity();
    RecoveryPackageExportRequest request{.identity = identity};
    request.payload = co_await guarded(&packages, identities.exportSeed());
    request.signingKeyPair = co_await guarded(&packages, identities.getSigningKeyPair());
    request.exchangeKeyPair = co_await guarded(&packages, identities.getExchangeKeyPair());

    TrustCircleService circles(sources.secrets, sources.clock);
    co_await guarded(&packages, circles.initialize());
    request.collaborators = {.circles = circles.circles(),
                             .knownIdentities = sources.state.identities().knownIdentities()};

    OrvelAppState& state = sources.state;
    PreferenceStore& preferences = sources.preferences;
    const ManagedCloudBackupProjectAccessors accessors = cloudBackupAccessorsOf(state, preferences);
    QStringList leftOut;
    for (const Project& project : state.projects().projects()) {
        // Such a project came from a bundle that an older install took in unchecked. No package
        // could restore it, and refusing the package would leave every other project without one;
        // the one who asked for the package is told.
        if (!isSafeFileName(project.id)) {
            qCWarning(lcRecoveryPackage) << "A project whose id cannot name a file is left out";
            leftOut.append(project.name);
            continue;
        }
        ManagedCloudBackupProjectSnapshot snapshot =
            co_await guarded(&packages, collectProjectSnapshot(project, accessors));
        const CloudBackupState* cloudState = states.find(project.id);
        request.projects.append(
            {.project = std::move(snapshot.project),
             .takes = std::move(snapshot.recordings),
             .takeFiles = std::move(snapshot.recordingFiles),
             .comments = std::move(snapshot.comments),
             .customPassages = std::move(snapshot.customPassages),
             .imageReferences = std::move(snapshot.imageReferences),
             .cloudBackupState = cloudState ? std::optional(*cloudState) : std::nullopt});
    }
    QString path = co_await guarded(&packages, packages.exportPackage(std::move(request)));
    co_return WrittenRecoveryPackage{.path = std::move(path), .leftOut = std::move(leftOut)};
}

} // namespace orvel
