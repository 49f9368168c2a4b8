/*
 * Runs one backup of one project, from the readiness checks to the upload. The records are read
 * through accessor functions into a snapshot, along with which take files exist; the snapshot is
 * queued as a checkpoint, then summed up in an inventory, and a worker pass may follow. A stage
 * starts only after the one before it has succeeded, so a failure leaves the later ones undone. A
 * checkpoint that fails is looked into: an unreadable recording ends the backup with a message
 * naming it, while unreadable pictures are dropped for one more try.
 */
#include "services/backup/project_backup.h"

#include "l10n/display_text.h"
#include "platform/preferences/preference_store.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/takes/take_store.h"
#include "scripture/reference_format.h"
#include "services/backup/backup_eligibility.h"
#include "services/backup/progress_inventory_queue.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/unreadable_media.h"
#include "utils/async.h"
#include "utils/text.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {

// The functions keep references to the state and the preferences, so both must outlive the
// accessors and any collection that runs with them.
ManagedCloudBackupProjectAccessors cloudBackupAccessorsOf(OrvelAppState& state,
                                                          PreferenceStore& preferences) {
    return {
        .recordingsForProject =
            [&state](const QString& id) {
                // Source takes belong in the backup, though the progress inventory leaves them out
                // again.
                return state.takes().recordingsForProjectId(
                    id, {.includeDeleted = false, .includeSource = true});
            },
        .commentsForProject =
            [&state](const QString& id) { return state.takes().refineCommentsForProjectId(id); },
        .imageReferencesForProject =
            [&state](const QString& id) { return state.images().imageReferencesForProject(id); },
        .customPassagesForProject =
            [&preferences](const QString& id) {
                CustomPassageService passages(preferences);
                passages.load(id);
                return passages.passages();
            },
        .recordsRead = [&state] { return state.allRecordsRead(); }};
}

QCoro::Task<ManagedCloudBackupProjectSnapshot>
collectProjectSnapshot(Project project, ManagedCloudBackupProjectAccessors accessors,
                       std::function<void()> collected) {
    // This accessor and those for passages and image references may be empty. The ones for
    // recordings and comments are called unchecked, and an empty std::function throws when called.
    if (accessors.recordsRead) {
        co_await accessors.recordsRead();
    }
    // Copied before the project is moved into the snapshot, after which its id can't be relied on.
    const QString id = project.id;
    ManagedCloudBackupProjectSnapshot snapshot{.project = std::move(project)};
    snapshot.recordings = accessors.recordingsForProject(id);
    snapshot.comments = accessors.commentsForProject(id);
    if (accessors.customPassagesForProject) {
        snapshot.customPassages = accessors.customPassagesForProject(id);
    }
    if (accessors.imageReferencesForProject) {
        snapshot.imageReferences = accessors.imageReferencesForProject(id);
    }
    // No suspension point lies between the first record read and this call, so a stamp taken here
    // matches the records just read. The file search below does suspend, so it must come later.
    if (collected) {
        collected();
    }
    QList<std::pair<QString, QString>> files;
    for (const TranslationRecording& take : snapshot.recordings) {
        if (!take.filePath.isEmpty()) {
            files.append({take.id, take.filePath});
        }
    }
    // Thousands of takes on a slow disk: the shared pool stays free for painting.
    snapshot.recordingFiles = co_await offThreadInBackground([files] {
        QHash<QString, QString> existing;
        for (const auto& [takeId, path] : files) {
            // A path that is missing or is a folder stays out of the map, so recordingFiles names
            // only the takes whose file was found.
            if (QFileInfo(path).isFile()) {
                existing.insert(takeId, path);
            }
        }
        return existing;
    });
    co_return snapshot;
}

namespace {

Q_LOGGING_CATEGORY(lcProjectBackup, "orvel.backup.project")

/// A recording as a message names it: after its project, a take by its label, else its verses, a
/// voice note as the screens stand for a voice comment, and a key term's by the term.
QString audioName(const UnreadableMedia& media) {
    // With project "Gospel", take label "Take 2" and a voice note, the name is "Gospel · Take 2 ·
    // 🎤 Voice message", if plainName leaves both as they are. Parts that come out blank are
    // removed before joining, so no separator stands alone.
    QStringList parts = {plainName(media.projectName)};
    if (media.kind == UnreadableMedia::Kind::keyTermRecording) {
        parts.append(plainName(media.label));
    }
    if (media.take) {
        const QString label = plainName(media.take->label.value_or(QString()));
        parts.append(!isBlank(label)
                         ? label
                         : formatIndexReferences(media.take->indexReference).value_or(QString()));
    }
    if (media.kind == UnreadableMedia::Kind::voiceNote) {
        parts.append(QStringLiteral("🎤 Voice message"));
    }
    parts.removeIf([](const QString& part) { return isBlank(part); });
    return parts.join(QStringLiteral(" · "));
}

/// Why a checkpoint could not be written, when a recording among the files found `unreadable`
/// cannot be read through, as on a damaged disk or for want of rights: a backup without it would
/// pass for the whole project, so it stops, and says which one it is.
std::optional<QString> unreadableAudioMessage(const QList<UnreadableMediaFile>& unreadable) {
    // Only the first recording is named, and pictures are passed over since queueCheckpoint can go
    // on without them.
    for (const UnreadableMediaFile& file : unreadable) {
        if (file.media.kind != UnreadableMedia::Kind::picture) {
            return QStringLiteral("Could not read stored audio for \"%1\".")
                .arg(audioName(file.media));
        }
    }
    return std::nullopt;
}

ProjectMedia mediaOf(const ManagedCloudBackupProjectSnapshot& snapshot) {
    return {.projectName = snapshot.project.name,
            .keyTerms = snapshot.project.keyTerms,
            .takes = snapshot.recordings,
            .takeFiles = snapshot.recordingFiles,
            .comments = snapshot.comments,
            .imageReferences = snapshot.imageReferences};
}

/// Takes the pictures that cannot be read out of the snapshot, as though their files were gone.
void leaveOutPictures(ManagedCloudBackupProjectSnapshot& snapshot,
                      const QList<UnreadableMediaFile>& pictures) {
    // The pictures are left out of a separate ProjectMedia, and only comments and image references
    // are taken back from it, so the snapshot's takes and project stay as they were.
    ProjectMedia kept = mediaOf(snapshot);
    leaveOut(kept, pictures);
    snapshot.comments = std::move(kept.comments);
    snapshot.imageReferences = std::move(kept.imageReferences);
}

/// A backup runs only for an active, connected, fully enrolled project that the identity may back
/// up.
void refuseUnready(const ManagedCloudBackupProjectBackupRequest& request) {
    // The checks stop at the first that fails; eligibility comes last and passes its reason along
    // in the exception.
    const CloudBackupState& state = request.cloudState;
    if (!state.isActive()) {
        throw ManagedCloudBackupProjectBackupException(
            QStringLiteral("Managed backup is not active for this project"));
    }
    if (state.requiresAuthRebind) {
        throw ManagedCloudBackupProjectBackupException(
            QStringLiteral("managed_cloud_backup_requires_reconnect"));
    }
    if (!state.hasIdentifiers()) {
        throw ManagedCloudBackupProjectBackupException(
            QStringLiteral("Managed backup state is missing org or project identifiers"));
    }
    const auto eligibility = ManagedCloudBackupEligibilityService::checkProject(
        request.content.identity.fingerprint, request.content.project,
        request.content.hasExplicitManagedGrant);
    if (!eligibility.allowed) {
        throw ManagedCloudBackupProjectBackupException(
            QStringLiteral("Project is not eligible for managed backup"), eligibility.reason);
    }
}

} // namespace

ManagedCloudBackupProjectBackupService::ManagedCloudBackupProjectBackupService(
    ManagedCloudBackupCheckpointQueueService& checkpoints,
    ManagedCloudBackupProgressInventoryQueueService& inventories,
    ManagedCloudBackupUploadWorker& worker)
    : _checkpoints(checkpoints), _inventories(inventories), _worker(worker) {}

QCoro::Task<ManagedCloudBackupCheckpointQueueResult>
ManagedCloudBackupProjectBackupService::queueCheckpoint(
    ManagedCloudBackupCheckpointRequest request) {
    std::exception_ptr failure;
    try {
        // The request isn't moved here, as the search and the second try below still need it.
        co_return co_await guarded(&_alive, _checkpoints.queueSyncCheckpoint(request));
    } catch (const std::exception&) {
        // C++ forbids co_await inside a catch handler, so the failure is kept and the search runs
        // after it.
        failure = std::current_exception();
    }
    // The media are searched only after a failure, so a checkpoint that succeeds doesn't pay for
    // reading them again.
    const ProjectMedia media = mediaOf(request.snapshot);
    const QList<UnreadableMediaFile> unreadable = co_await guarded(
        &_alive,
        offThreadInBackground([media] { return findUnreadableMedia(media, /*wholly=*/true); }));
    // Recordings are looked at first: one unreadable recording among three unreadable pictures
    // still ends the backup. When the search finds no file to blame, the first failure goes on to
    // the caller as it was.
    if (const std::optional<QString> audio = unreadableAudioMessage(unreadable)) {
        throw ManagedCloudBackupProjectBackupException(*audio);
    }
    if (unreadable.isEmpty()) {
        std::rethrow_exception(failure);
    }
    // No backup text can name a picture, and one that failed for it would go on failing, and
    // leave every later take unsaved, until the user found the picture unnamed. Left out, it is
    // where a picture whose file is gone always is, and the next backup after it reads again
    // carries it.
    qCWarning(lcProjectBackup) << "Pictures that cannot be read are left out of a checkpoint:"
                               << unreadable.size();
    // This changes the request's own snapshot, which the second try then takes over. If that fails
    // too, its exception goes straight to the caller.
    leaveOutPictures(request.snapshot, unreadable);
    co_return co_await guarded(&_alive, _checkpoints.queueSyncCheckpoint(std::move(request)));
}

QCoro::Task<ManagedCloudBackupProjectBackupResult>
ManagedCloudBackupProjectBackupService::backUpNow(ManagedCloudBackupProjectBackupRequest request) {
    // Refers into the request, a by-value parameter kept in the coroutine's frame, so it stays
    // valid across the awaits below.
    const CloudBackupState& state = request.cloudState;
    refuseUnready(request);

    // A stamp given in the request wins over the last entity's, and stampOnCollection, when set,
    // replaces either during collection. The value is therefore final only once the snapshot has
    // been collected.
    std::optional<HlcTimestamp> stamp =
        request.content.coversThroughHlc ? request.content.coversThroughHlc : state.lastEntityHlc;
    const auto stampNow = [&stamp, &content = request.content] {
        if (content.stampOnCollection) {
            stamp = content.stampOnCollection();
        }
    };
    ManagedCloudBackupProjectSnapshot snapshot =
        co_await guarded(&_alive, collectProjectSnapshot(request.content.project,
                                                         request.content.accessors, stampNow));
    // Copied out because the snapshot is moved into the checkpoint request. The inventory thus
    // counts the comments as collected, even when queueCheckpoint leaves out pictures.
    const Project project = snapshot.project;
    const QList<TranslationRecording> recordings = snapshot.recordings;
    const QList<RefineComment> comments = snapshot.comments;
    ManagedCloudBackupCheckpointQueueResult checkpoint = co_await guarded(
        &_alive, queueCheckpoint({.orgId = state.orgId,
                                  .backupProjectId = state.projectId,
                                  .snapshot = std::move(snapshot),
                                  .identity = request.content.identity,
                                  .signingKeyPair = request.content.signingKeyPair,
                                  .exchangeKeyPair = request.content.exchangeKeyPair,
                                  .recipientMembers = request.content.recipientMembers,
                                  .coversThroughHlc = stamp,
                                  .expectedBaseCheckpointId = state.lastCheckpointId,
                                  .checkpointId = request.content.checkpointId}));

    // The checkpoint entry's own stamp comes first, so that the two agree; with no stamp at all,
    // no inventory is queued. The inventory's id derives from the checkpoint's, so "c7" gives
    // "progress-c7", and a run that ends in the same checkpoint entry asks for the same inventory
    // again.
    if (const auto inventoryStamp = checkpoint.entry.hlc ? checkpoint.entry.hlc : stamp) {
        co_await guarded(&_alive,
                         _inventories.queueProgressInventory(
                             {.orgId = state.orgId,
                              .backupProjectId = state.projectId,
                              .project = project,
                              .hlc = *inventoryStamp,
                              .recordings = recordings,
                              .comments = comments,
                              .inventoryId = QStringLiteral("progress-") + checkpoint.entry.id}));
    }
    if (request.content.queued) {
        request.content.queued();
    }
    // Stays default-constructed when runUpload is off; what was queued is then not sent by this
    // call.
    ManagedCloudBackupUploadWorkerResult upload;
    if (request.content.runUpload) {
        upload = co_await guarded(&_alive, _worker.runOnce(request.content.uploadLimit.value_or(
                                               ManagedCloudBackupUploadWorker::defaultLimit)));
    }
    co_return ManagedCloudBackupProjectBackupResult{.checkpointResult = std::move(checkpoint),
                                                    .uploadResult = std::move(upload)};
}

} // namespace orvel
