/*
 * Gathers the content of a recovery package and has it written, giving up single files rather than
 * the whole package. The identity and its keys come first, then the trust circles and known names,
 * then a snapshot of each project whose id can name a file. Unreadable media are looked for before
 * the first write, and once more, by reading the files through, only if that write fails.
 * unreadableFiles finds them on a worker and setAside edits the request, the two matched by the
 * position of the project.
 */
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

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecoveryPackage, "orvel.recovery.package")

ProjectMedia mediaOf(const RecoveryPackageProjectExport& project) {
    // A working copy for the search and for leaveOut. Changes to it reach the request only through
    // the fields that setAside moves back.
    return {.projectName = project.project.name,
            .keyTerms = project.project.keyTerms,
            .takes = project.takes,
            .takeFiles = project.takeFiles,
            .comments = project.comments,
            .imageReferences = project.imageReferences};
}

/// The files of the request that cannot be read, looked for on a worker.
QCoro::Task<QList<QList<UnreadableMediaFile>>> unreadableFiles(RecoveryPackageExportRequest request,
                                                               bool wholly) {
    // Gives one list for each project, in the request's order and empty where nothing was found,
    // since setAside pairs them by index. The request is a copy, so the worker shares no changes
    // with the caller.
    co_return co_await offThreadInBackground([request = std::move(request), wholly] {
        QList<QList<UnreadableMediaFile>> found;
        for (const RecoveryPackageProjectExport& project : request.projects) {
            found.append(findUnreadableMedia(mediaOf(project), wholly));
        }
        return found;
    });
}

/// Takes those files out of the request, and says what they were.
QList<UnreadableMedia> setAside(RecoveryPackageExportRequest& request,
                                const QList<QList<UnreadableMediaFile>>& unreadable) {
    QList<UnreadableMedia> media;
    for (qsizetype index = 0; index < request.projects.size(); ++index) {
        // value() gives an empty list for an index past the end, so a shorter answer leaves the
        // remaining projects as they are.
        const QList<UnreadableMediaFile>& files = unreadable.value(index);
        if (files.isEmpty()) {
            continue;
        }
        RecoveryPackageProjectExport& project = request.projects[index];
        ProjectMedia kept = mediaOf(project);
        leaveOut(kept, files);
        // The takes themselves are not moved back: a take whose file is unreadable keeps its entry
        // in the request and loses only the file.
        project.project.keyTerms = std::move(kept.keyTerms);
        project.takeFiles = std::move(kept.takeFiles);
        project.comments = std::move(kept.comments);
        project.imageReferences = std::move(kept.imageReferences);
        for (const UnreadableMediaFile& file : files) {
            media.append(file.media);
        }
    }
    if (!media.isEmpty()) {
        qCWarning(lcRecoveryPackage) << "Files that cannot be read are left out:" << media.size();
    }
    return media;
}

struct PackageWritten {
    QString path;
    QList<UnreadableMedia> setAside;
};

/// Writes the package. A file may fail only as it is read through, as on a damaged disk: then
/// every file is read through, those that fail are set aside, and the package is written once more
/// without them.
QCoro::Task<PackageWritten> writePackage(RecoveryPackageService& packages,
                                         RecoveryPackageExportRequest request) {
    // Kept for later, because the search for the cause has to be awaited and a catch block cannot
    // do that.
    std::exception_ptr failure;
    try {
        // Passed as a copy: the request must still be whole if this attempt fails and a second one
        // follows.
        co_return PackageWritten{.path =
                                     co_await guarded(&packages, packages.exportPackage(request))};
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    const QList<QList<UnreadableMediaFile>> unreadable =
        co_await guarded(&packages, unreadableFiles(request, /*wholly=*/true));
    PackageWritten written{.setAside = setAside(request, unreadable)};
    // No unreadable file explains the failure, so a second attempt would meet it again. A request
    // without projects ends here, for example: exportPackage refuses it, the search finds nothing,
    // and the first error goes on to the caller.
    if (written.setAside.isEmpty()) {
        std::rethrow_exception(failure);
    }
    // The last attempt, so the request may be moved. A failure now goes straight to the caller.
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
    // A copy, so that the waits below cannot change which identity the package is made for.
    const DeviceIdentity identity = *identities.identity();
    RecoveryPackageExportRequest request{.identity = identity};
    request.payload = co_await guarded(&packages, identities.exportSeed());
    request.signingKeyPair = co_await guarded(&packages, identities.getSigningKeyPair());
    request.exchangeKeyPair = co_await guarded(&packages, identities.getExchangeKeyPair());

    // The circles may be asked for only once initialize() has ended.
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
            // With three projects and one such id, the package holds two, its file name counts
            // two, and this list has one name. If no project remains, exportPackage refuses the
            // request and the export fails.
            leftOut.append(project.name);
            continue;
        }
        ManagedCloudBackupProjectSnapshot snapshot =
            co_await guarded(&packages, collectProjectSnapshot(project, accessors));
        // Null for a project without backup state, which then travels without one. The state is
        // copied into the request below.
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
    // The search gets a copy of the request, and the original is edited only once the search has
    // ended.
    QList<UnreadableMedia> unreadable =
        setAside(request, co_await guarded(&packages, unreadableFiles(request, false)));
    PackageWritten written = co_await writePackage(packages, std::move(request));
    // What the second search found follows what the first did. The first finds had left the
    // request before the write, so they are not listed twice.
    unreadable.append(written.setAside);
    co_return WrittenRecoveryPackage{.path = std::move(written.path),
                                     .leftOut = std::move(leftOut),
                                     .unreadable = std::move(unreadable)};
}

} // namespace orvel
