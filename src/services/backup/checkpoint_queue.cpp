#include "services/backup/checkpoint_queue.h"

#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/file_delivery/export_cleanup.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/pattern.h"

#include <QFile>

#include <algorithm>

namespace orvel {
namespace {

const QString expectedBaseKey = QStringLiteral("expectedBaseCheckpointId");

void validateInputs(const ManagedCloudBackupCheckpointRequest& request) {
    refuseBlankArgument("orgId", request.orgId);
    refuseBlankArgument("backupProjectId", request.backupProjectId);
    if (request.recipientMembers.isEmpty()) {
        throw CloudBackupArgumentError(QStringLiteral("recipientMembers"),
                                       QStringLiteral("must not be empty"));
    }
}

/// The id asked for, or one made from the time, after `lastMoment` even when the clock has not
/// moved on since: the queue and the backend take a second checkpoint of one id for the first.
/// Either way one that is safe in an object path.
QString resolveCheckpointId(const ManagedCloudBackupCheckpointRequest& request, Timestamp now,
                            qint64& lastMoment) {
    QString checkpointId = request.checkpointId.value_or(QString()).trimmed();
    if (checkpointId.isEmpty()) {
        lastMoment = std::max(now.microsecondsSinceEpoch(), lastMoment + 1);
        checkpointId = QStringLiteral("checkpoint-%1").arg(lastMoment);
    }
    refuseUnsafeObjectId("checkpointId", checkpointId);
    return checkpointId;
}

OrderedMap<QString, QString> checkpointMetadata(const ManagedCloudBackupCheckpointRequest& request,
                                                const QString& checkpointId,
                                                const QString& localProjectId) {
    OrderedMap<QString, QString> metadata{
        {QStringLiteral("checkpointId"), checkpointId},
        {QStringLiteral("checkpointType"), QStringLiteral("sync_bundle")},
        {QStringLiteral("localProjectId"), localProjectId}};
    if (const QString base = request.expectedBaseCheckpointId.trimmed(); !base.isEmpty()) {
        metadata.insert(expectedBaseKey, base);
    }
    return metadata;
}

/// The queue entry that describes the checkpoint in `file`, built at `builtAt`.
CloudBackupUploadQueueEntry checkpointEntry(const ManagedCloudBackupCheckpointRequest& request,
                                            const QString& checkpointId,
                                            const QString& localProjectId,
                                            const MeasuredPayload& file, Timestamp builtAt) {
    return {.version = 1,
            .id = checkpointId,
            .projectId = request.backupProjectId,
            .orgId = request.orgId,
            .kind = CloudBackupUploadKind::checkpoint,
            .objectPath = QStringLiteral("%1/%2/checkpoints/%3.orvel")
                              .arg(request.orgId, request.backupProjectId, checkpointId),
            .objectSha256 = file.sha256,
            .objectSizeBytes = file.sizeBytes,
            .hlc = request.coversThroughHlc,
            .metadata = checkpointMetadata(request, checkpointId, localProjectId),
            .status = CloudBackupUploadStatus::queued,
            .createdAt = builtAt,
            .updatedAt = builtAt};
}

} // namespace

void refuseUnsafeObjectId(const char* name, const QString& id) {
    static const Pattern allowed(u"^[A-Za-z0-9._-]+$");
    if (!allowed.hasMatch(id)) {
        throw CloudBackupArgumentError(
            QString::fromLatin1(name),
            QStringLiteral("must contain only letters, numbers, dots, underscores, or hyphens"),
            id);
    }
}

ManagedCloudBackupCheckpointPayloadBuilder::ManagedCloudBackupCheckpointPayloadBuilder(
    ManagedCloudBackupBundleExporter exporter, const Clock& clock)
    : _exporter(std::move(exporter)), _clock(clock) {}

QCoro::Task<ManagedCloudBackupPreparedPayload>
ManagedCloudBackupCheckpointPayloadBuilder::buildSyncCheckpoint(
    ManagedCloudBackupCheckpointRequest request) {
    validateInputs(request);
    const Timestamp now = _clock.nowUtc();
    const QString checkpointId = resolveCheckpointId(request, now, _lastIdMoment);
    QList<BundleRecipient> recipients;
    for (const TrustMember& member : request.recipientMembers) {
        recipients.append(bundleRecipientOf(member));
    }
    const QString localProjectId = request.snapshot.project.id;
    const QString path = co_await guarded(
        &_alive, _exporter(SyncCheckpoint{.checkpointId = checkpointId,
                                          .snapshot = std::move(request.snapshot),
                                          .identity = std::move(request.identity),
                                          .signingKeyPair = std::move(request.signingKeyPair),
                                          .exchangeKeyPair = std::move(request.exchangeKeyPair),
                                          .recipientMembers = std::move(recipients)}));
    if (path.isEmpty() || !QFile::exists(path)) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Managed backup checkpoint bundle was not created"));
    }
    std::optional<MeasuredPayload> file;
    std::exception_ptr failure;
    try {
        file = co_await guarded(&_alive, ManagedCloudBackupPayloadFileStore::measure(path));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await deleteExportStagingFile(path);
        std::rethrow_exception(failure);
    }
    co_return ManagedCloudBackupPreparedPayload{
        .entry = checkpointEntry(request, checkpointId, localProjectId, *file, now),
        .file = std::move(*file)};
}

ManagedCloudBackupCheckpointQueueService::ManagedCloudBackupCheckpointQueueService(
    ManagedCloudBackupUploadQueueService& queue, ManagedCloudBackupPayloadFileStore& payloads,
    ManagedCloudBackupCheckpointPayloadBuilder& builder)
    : _queue(queue), _payloads(payloads), _builder(builder) {}

std::optional<ManagedCloudBackupCheckpointQueueResult>
ManagedCloudBackupCheckpointQueueService::existingQueuedResult(const QString& id) const {
    auto entry = queuedEntryWithPayload(_queue, _payloads, id, u"checkpoint");
    if (!entry) {
        return std::nullopt;
    }
    return ManagedCloudBackupCheckpointQueueResult{.entry = std::move(*entry)};
}

QCoro::Task<ManagedCloudBackupCheckpointQueueResult>
ManagedCloudBackupCheckpointQueueService::queueSyncCheckpoint(
    ManagedCloudBackupCheckpointRequest request) {
    _queue.ensureInitialized();
    if (const QString id = request.checkpointId.value_or(QString()).trimmed(); !id.isEmpty()) {
        if (auto found = existingQueuedResult(id)) {
            co_return std::move(*found);
        }
    }
    // The queue and the payload store belong to the application, which may go before this
    // service does: then the flow ends before it touches them.
    ManagedCloudBackupPreparedPayload prepared =
        co_await guarded(&_alive, &_queue, _builder.buildSyncCheckpoint(std::move(request)));
    // The bundle was written alone in a folder of its own, which goes with what is left of it
    // however the queueing ends: every backup would otherwise leave one behind until the next
    // start.
    const QString bundle = prepared.file.path;
    co_return co_await withCleanup(queuePrepared(std::move(prepared)),
                                   [bundle] { return deleteExportStagingFile(bundle); });
}

QCoro::Task<ManagedCloudBackupCheckpointQueueResult>
ManagedCloudBackupCheckpointQueueService::queuePrepared(
    ManagedCloudBackupPreparedPayload prepared) {
    if (auto found = existingQueuedResult(prepared.entry.id)) {
        co_return std::move(*found);
    }
    co_await guarded(&_alive, &_queue, _payloads.adoptPayload(prepared.file, prepared.entry));
    // A checkpoint holds the whole project, so one that waits is needless beside a newer one:
    // while the backend keeps failing, each change would otherwise queue another copy of the
    // project with its audio.
    const QStringList replacedIds = _queue.replacedBy(prepared.entry);
    CloudBackupUploadQueueEntry entry = prepared.entry;
    if (!replacedIds.isEmpty()) {
        // The backend knows none of those replaced, so the new one follows what the first of
        // them followed.
        const QString base =
            _queue.entry(replacedIds.first()).value_or(entry).metadata.value(expectedBaseKey);
        entry.metadata.remove(expectedBaseKey);
        if (!base.isEmpty()) {
            entry.metadata.insert(expectedBaseKey, base);
        }
    }
    CloudBackupUploadQueueEntry queued = co_await guarded(
        &_alive, enqueueStoredPayload(_queue, _payloads, std::move(entry), replacedIds));
    co_return ManagedCloudBackupCheckpointQueueResult{.entry = std::move(queued)};
}

} // namespace orvel
