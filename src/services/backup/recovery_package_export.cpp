#include "services/backup/recovery_package_export.h"

#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/project_backup.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/stored_path.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecoveryPackage, "orvel.recovery.package")

/// One take's audio file, by where it stands in the request.
struct TakeFile {
    qsizetype project = 0;
    QString takeId;
    QString path;
};

QList<TakeFile> takeFilesOf(const RecoveryPackageExportRequest& request) {
    QList<TakeFile> files;
    for (qsizetype index = 0; index < request.projects.size(); ++index) {
        const QHash<QString, QString>& takeFiles = request.projects[index].takeFiles;
        for (auto file = takeFiles.cbegin(); file != takeFiles.cend(); ++file) {
            files.append({.project = index, .takeId = file.key(), .path = file.value()});
        }
    }
    return files;
}

/// Whether the file opens for reading, and with `wholly`, reads to its end. Blocks.
bool canRead(const QString& path, bool wholly) {
    if (!wholly) {
        return QFile(path).open(QIODevice::ReadOnly);
    }
    try {
        readFileInChunks(path, [](QByteArrayView) {});
        return true;
    } catch (const FileError&) {
        return false;
    }
}

/// The files that cannot be read, looked for on a worker.
QCoro::Task<QList<TakeFile>> unreadableFiles(QList<TakeFile> files, bool wholly) {
    co_return co_await offThread([files = std::move(files), wholly] {
        QList<TakeFile> found;
        std::ranges::copy_if(files, std::back_inserter(found), [wholly](const TakeFile& file) {
            return !canRead(file.path, wholly);
        });
        return found;
    });
}

/// Takes those files out of the request, and says whose they were.
QList<UnreadableTake> setAside(RecoveryPackageExportRequest& request,
                               const QList<TakeFile>& unreadable) {
    QList<UnreadableTake> takes;
    for (const TakeFile& file : unreadable) {
        RecoveryPackageProjectExport& project = request.projects[file.project];
        project.takeFiles.remove(file.takeId);
        const auto take = std::ranges::find(project.takes, file.takeId, &TranslationRecording::id);
        if (take != project.takes.end()) {
            takes.append({.projectName = project.project.name, .take = *take});
        }
    }
    if (!takes.isEmpty()) {
        qCWarning(lcRecoveryPackage)
            << "Takes whose audio cannot be read are left out:" << takes.size();
    }
    return takes;
}

struct PackageWritten {
    QString path;
    QList<UnreadableTake> setAside;
};

/// Writes the package. A take's file may fail only as it is read through, as on a damaged disk:
/// then every file is read through, those that fail are set aside, and the package is written
/// once more without them.
QCoro::Task<PackageWritten> writePackage(RecoveryPackageService& packages,
                                         RecoveryPackageExportRequest request) {
    std::exception_ptr failure;
    try {
        co_return PackageWritten{.path =
                                     co_await guarded(&packages, packages.exportPackage(request))};
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    const QList<TakeFile> unreadable =
        co_await guarded(&packages, unreadableFiles(takeFilesOf(request), /*wholly=*/true));
    if (unreadable.isEmpty()) {
        std::rethrow_exception(failure);
    }
    PackageWritten written{.setAside = setAside(request, unreadable)};
    written.path = co_await guarded(&packages, packages.exportPackage(std::move(request)));
    co_return written;
}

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
    QList<UnreadableTake> unreadable = setAside(
        request, co_await guarded(&packages, unreadableFiles(takeFilesOf(request), false)));
    PackageWritten written = co_await writePackage(packages, std::move(request));
    unreadable.append(written.setAside);
    co_return WrittenRecoveryPackage{.path = std::move(written.path),
                                     .leftOut = std::move(leftOut),
                                     .unreadableTakes = std::move(unreadable)};
}

} // namespace orvel
