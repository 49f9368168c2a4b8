#pragma once

#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/identity/device_identity.h"
#include "models/passages/custom_passage.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "platform/folders/app_folders.h"
#include "services/backup/records/cloud_backup_state.h"
#include "services/backup/recovery_package_records.h"
#include "services/bundles/bundle_service.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvel {

class Clock;
class ManagedCloudBackupStateService;
class StoredZipWriter;
class ZipReader;
struct TrustMember;

/// One project as the export puts it into a package.
struct RecoveryPackageProjectExport {
    Project project;
    QList<TranslationRecording> takes;
    /// Take id to audio file, for the takes whose file exists.
    QHash<QString, QString> takeFiles;
    QList<RefineComment> comments;
    QList<CustomPassage> customPassages;
    QList<UserImageReference> imageReferences;
    std::optional<CloudBackupState> cloudBackupState;
};

/// Everything that a package is made from.
struct RecoveryPackageExportRequest {
    RecoveryCollaborators collaborators;
    ExchangeKeyPair exchangeKeyPair;
    DeviceIdentity identity;
    QList<RecoveryPackageProjectExport> projects;
    RecoveryPayload payload;
    SigningKeyPair signingKeyPair;
};

/// Writes and reads recovery packages: one file that brings an identity, chosen projects and the
/// people of the trust circles back without the backend. The package holds the identity's seeds,
/// so it is written owner-only into the application's private temporary folder; each project
/// travels sealed for the identity alone. Failures are `RecoveryPackageException`s or the errors
/// of the bundle, payload and index readers, and leave no partial file behind. Deleting the service
/// stops its work, which then ends with `Cancelled`.
class RecoveryPackageService : public QObject {
public:
    RecoveryPackageService(AppFolders folders, const Clock& clock);
    ~RecoveryPackageService() override;

    /// The path of the new package in the application's temporary folder; the caller delivers it
    /// and deletes it.
    [[nodiscard]] QCoro::Task<QString> exportPackage(RecoveryPackageExportRequest request);

    /// Reads and checks the payload, the index and that every bundle it lists is there.
    [[nodiscard]] QCoro::Task<RecoveryPackageContents> inspectPackage(QString path);

    /// Decrypts and extracts the chosen projects, each into its own folder under
    /// "recovered_imports", as the recovered identity (`identity`, whose exchange key pair is
    /// `exchangeKeyPair`). Every bundle must have been sealed by that identity, by fingerprint and
    /// both keys, and hold the project that the index lists it as. A failure deletes the folders
    /// that it created.
    [[nodiscard]] QCoro::Task<RecoveryPackageImportResult>
    importSelectedProjects(QString path, QStringList selectedProjectIds,
                           ExchangeKeyPair exchangeKeyPair, DeviceIdentity identity,
                           ReservedPathTest reservedPath = {});

    /// The package's people, when the recovered identity sealed them and can open them; none for
    /// anything else.
    [[nodiscard]] QCoro::Task<std::optional<RecoveryCollaborators>>
    readCollaboratorSnapshot(QString path, ExchangeKeyPair exchangeKeyPair,
                             DeviceIdentity identity);

private:
    /// What opens the recovered projects.
    struct RecoveringIdentity {
        ExchangeKeyPair exchangeKeyPair;
        DeviceIdentity identity;
        ReservedPathTest reservedPath;
    };

    /// Seals the project for the identity alone and adds it; gives its entry of the index.
    [[nodiscard]] QCoro::Task<RecoveryPackageProjectEntry>
    addProject(std::shared_ptr<StoredZipWriter> zip, RecoveryPackageProjectExport project,
               DeviceIdentity identity, SigningKeyPair signing, ExchangeKeyPair exchange,
               TrustMember self);
    /// Decrypts and extracts one project's bundle into `folder`.
    [[nodiscard]] QCoro::Task<BundleImportResult> extractProject(std::shared_ptr<ZipReader> archive,
                                                                 RecoveryPackageProjectEntry entry,
                                                                 qsizetype position, QString folder,
                                                                 RecoveringIdentity recovering);
    /// The steps of `extractProject` through `bundle`, the project's bundle written out.
    [[nodiscard]] QCoro::Task<BundleImportResult> unpackProject(std::shared_ptr<ZipReader> archive,
                                                                RecoveryPackageProjectEntry entry,
                                                                QString bundle, QString folder,
                                                                RecoveringIdentity recovering);

    AppFolders _folders;
    const Clock& _clock;
    std::unique_ptr<BundleService> _bundles;
    /// Seen by the workers, which may outlive the service by a moment.
    std::shared_ptr<std::atomic<bool>> _stopped = std::make_shared<std::atomic<bool>>(false);
};

/// Where the recovered projects are extracted, one folder each.
[[nodiscard]] QString recoveredImportsFolder(const AppFolders& folders);
/// Where a project's bundle waits, decrypted from the package, while it is imported.
[[nodiscard]] QString recoveryImportBundlePath(const AppFolders& folders, qsizetype position);
/// Deletes the bundles that a restore cut short left waiting. Blocks.
void deleteRecoveryImportBundles(const AppFolders& folders);

/// The folder of one recovered project below `base`. Throws `RecoveryPackageException` for an id
/// that could name another place.
[[nodiscard]] QString resolveRecoveredImportDir(const QString& base, const QString& projectId);

/// Hands each extract's bundle to `importOne`, in order. When one fails, the folders that the
/// import created and nothing took over are deleted, and the failure passes on.
using RecoveredImportStep = std::function<QCoro::Task<>(BundleImportResult)>;
[[nodiscard]] QCoro::Task<> applyRecoveredImportResults(RecoveredImportStep importOne,
                                                        QList<RecoveredImportExtract> extracts);

/// The backup state to restore for one project of a package: only the recovered identity's own,
/// enrolled project, which must then be enrolled again before it backs up.
[[nodiscard]] std::optional<CloudBackupState>
restorableRecoveredCloudBackupState(const RecoveryPackageProjectEntry& entry,
                                    const QString& fingerprint);

/// Saves the restorable states of the chosen projects.
void restoreRecoveredCloudBackupStates(const RecoveryPackageImportResult& result,
                                       const QString& fingerprint,
                                       const QStringList& selectedProjectIds,
                                       ManagedCloudBackupStateService& states);

} // namespace orvel
