/*
 * Builds a JSON summary of a project's takes and comments, passage by passage, and queues it for
 * upload under an id. Deleted and source takes drop out first, with their comments; the rest are
 * grouped by passage, turned into rows and sorted. The queueing flow looks for an entry already
 * held under the id, builds the summary, saves its bytes and only then enqueues the entry that
 * carries their size and hash. The grouping holds pointers into the caller's lists, so these must
 * stay unchanged until the build returns.
 */
#include "services/backup/progress_inventory_queue.h"

#include "services/backup/checkpoint_queue.h"
#include "services/backup/payload_store.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/hash.h"
#include "utils/json.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

#include <limits>

namespace orvel {
namespace {

// The order in which RecordingStatus declares its values is the order of progress here, so moving
// a value changes which status passageRow reports.
int rankOf(RecordingStatus status) {
    return static_cast<int>(status);
}

/// Take durations come from peers' bundles too, so their sum stops at the largest one held.
qint64 plusDuration(qint64 total, qint64 more) {
    qint64 sum = 0;
    // Signed overflow is undefined in C++, so the addition is checked. It can overflow only when
    // both values share a sign, which is why the sign of "more" picks the limit:
    // 9223372036854775800 plus 10 gives 9223372036854775807.
    if (__builtin_add_overflow(total, more, &sum)) {
        return more < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return sum;
}

// An empty candidate changes nothing, and an empty "current" takes whatever candidate comes. The
// time kept is in UTC.
void takeLater(std::optional<Timestamp>& current, const std::optional<Timestamp>& candidate) {
    if (candidate && (!current || candidate->toUtc() > *current)) {
        current = candidate->toUtc();
    }
}

std::optional<Timestamp> recordingActivityAt(const TranslationRecording& take) {
    std::optional<Timestamp> latest = take.createdAt.toUtc();
    takeLater(latest, take.statusChangedAt);
    takeLater(latest, take.btUpdatedAt);
    takeLater(latest, take.txUpdatedAt);
    return latest;
}

/// The takes and comments that count toward progress, and the passages they fall in, in the order
/// their first take came.
struct CountedWork {
    // These point into the lists given to countedWork, and dangle once those lists are changed or
    // destroyed.
    QList<const TranslationRecording*> takes;
    QList<const RefineComment*> comments;
    QStringList passageOrder;
    QHash<QString, QList<const TranslationRecording*>> takesOfPassage;
    QHash<QString, QList<const RefineComment*>> commentsOfPassage;
};

/// A deleted or source take does not count, nor does a comment on a take that does not.
CountedWork countedWork(const QList<TranslationRecording>& recordings,
                        const QList<RefineComment>& comments) {
    CountedWork work;
    // Holds counted takes only, so a comment whose take is missing here belongs to a deleted,
    // source or unknown take and is skipped below.
    QHash<QString, QString> passageOfTake;
    for (const TranslationRecording& take : recordings) {
        if (take.isDeleted() || take.purpose == RecordingPurpose::source) {
            continue;
        }
        work.takes.append(&take);
        passageOfTake.insert(take.id, take.pericopeId);
        // A take with a blank passage id still counts in the total but gets no row: three takes,
        // one of them without a passage, give a total of 3 and rows that add up to 2.
        if (take.pericopeId.trimmed().isEmpty()) {
            continue;
        }
        // This test has to come before the append, since operator[] creates the missing entry and
        // the passage would then not reach passageOrder.
        if (!work.takesOfPassage.contains(take.pericopeId)) {
            work.passageOrder.append(take.pericopeId);
        }
        work.takesOfPassage[take.pericopeId].append(&take);
    }
    for (const RefineComment& comment : comments) {
        const auto passage = passageOfTake.constFind(comment.recordingId);
        if (passage == passageOfTake.cend()) {
            continue;
        }
        work.comments.append(&comment);
        if (!passage->isEmpty()) {
            work.commentsOfPassage[*passage].append(&comment);
        }
    }
    return work;
}

/// The latest activity of a passage's takes and of the comments on them.
std::optional<Timestamp> lastPassageActivityAt(const QList<const TranslationRecording*>& takes,
                                               const QList<const RefineComment*>& comments) {
    std::optional<Timestamp> latest;
    for (const TranslationRecording* take : takes) {
        takeLater(latest, recordingActivityAt(*take));
    }
    for (const RefineComment* comment : comments) {
        takeLater(latest, comment->createdAt);
    }
    return latest;
}

// At least one take is expected, as countedWork lists a passage only when it meets a take there;
// hence the fixed hasRecording. The index reference is the first that isn't blank, in the order of
// the takes, while the status is the furthest: with draft at 0, ranks 1, 3 and 2 give the status
// of rank 3.
ProgressPassageInventory passageRow(const QString& pericopeId,
                                    const QList<const TranslationRecording*>& takes,
                                    const QList<const RefineComment*>& comments,
                                    const Project& project) {
    ProgressPassageInventory row{.pericopeId = pericopeId, .hasRecording = true};
    row.recordingCount = takes.size();
    row.publishedRecordingId = project.publishedRecordings.value(pericopeId);
    RecordingStatus furthest = RecordingStatus::draft;
    for (const TranslationRecording* take : takes) {
        if (row.indexReference.isEmpty() && !take->indexReference.trimmed().isEmpty()) {
            row.indexReference = take->indexReference;
        }
        row.durationMs = plusDuration(row.durationMs, take->durationMs);
        if (rankOf(take->status) > rankOf(furthest)) {
            furthest = take->status;
        }
    }
    row.commentCount = comments.size();
    row.workflowStatus = codeOf(furthest);
    row.lastUpdatedAt = lastPassageActivityAt(takes, comments);
    return row;
}

// Looks at all counted work, takes without a passage included, so the result can be later than
// that of every row. The project's own update time is the floor.
std::optional<Timestamp> lastActivityAt(const Project& project, const CountedWork& work) {
    std::optional<Timestamp> lastActivity = project.updatedAt.toUtc();
    for (const TranslationRecording* take : work.takes) {
        takeLater(lastActivity, recordingActivityAt(*take));
    }
    for (const RefineComment* comment : work.comments) {
        takeLater(lastActivity, comment->createdAt);
    }
    return lastActivity;
}

/// The queue entry that describes the inventory `bytes` built at `builtAt`.
CloudBackupUploadQueueEntry entryFor(const ManagedCloudBackupProgressInventoryRequest& request,
                                     const QString& id, const QByteArray& bytes,
                                     Timestamp builtAt) {
    // Size and hash come from the same bytes that savePayload checks against this entry. The
    // projectId is the id in the backup, while the application's own id travels in the metadata.
    // For org "o1", project "p1" and id "progress-5" the path is
    // "o1/p1/progress_inventory/progress-5.json".
    return {.version = 1,
            .id = id,
            .projectId = request.backupProjectId,
            .orgId = request.orgId,
            .kind = CloudBackupUploadKind::progressInventory,
            .objectPath = QStringLiteral("%1/%2/progress_inventory/%3.json")
                              .arg(request.orgId, request.backupProjectId, id),
            .objectSha256 = sha256Hex(bytes),
            .objectSizeBytes = bytes.size(),
            .hlc = request.hlc,
            .metadata = {{QStringLiteral("entityType"), QStringLiteral("progress_inventory")},
                         {QStringLiteral("entityId"), id},
                         {QStringLiteral("localProjectId"), request.project.id}},
            .status = CloudBackupUploadStatus::queued,
            .createdAt = builtAt,
            .updatedAt = builtAt};
}

} // namespace

ProgressInventory ManagedCloudBackupProgressInventoryBuilder::build(
    const QString& backupProjectId, const QList<RefineComment>& comments, Timestamp computedAt,
    const QString& orgId, const Project& project, const QList<TranslationRecording>& recordings) {
    const CountedWork work = countedWork(recordings, comments);
    QList<ProgressPassageInventory> rows;
    for (const QString& pericopeId : work.passageOrder) {
        rows.append(passageRow(pericopeId, work.takesOfPassage.value(pericopeId),
                               work.commentsOfPassage.value(pericopeId), project));
    }
    // Rows go by index reference, then passage id, both compared as text, so a reference "10"
    // comes before "2". Passage ids are distinct here, so no two rows tie.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (const int order = QString::compare(a.indexReference, b.indexReference); order != 0) {
            return order < 0;
        }
        return QString::compare(a.pericopeId, b.pericopeId) < 0;
    });
    return {.version = 1,
            .projectId = backupProjectId,
            .orgId = orgId,
            .computedAt = computedAt.toUtc(),
            .lastActivityAt = lastActivityAt(project, work),
            .recordingCount = work.takes.size(),
            .commentCount = work.comments.size(),
            .passages = std::move(rows)};
}

ManagedCloudBackupProgressInventoryQueueService::ManagedCloudBackupProgressInventoryQueueService(
    ManagedCloudBackupUploadQueueService& queue, ManagedCloudBackupPayloadFileStore& payloads,
    const Clock& clock)
    : _queue(queue), _payloads(payloads), _clock(clock) {}

// Answers false only when no entry is found. A found one has its payload loaded and parsed first,
// and unreadable JSON throws rather than answering false, so the caller stops instead of building
// over it.
QCoro::Task<bool> ManagedCloudBackupProgressInventoryQueueService::alreadyQueued(QString id) {
    const auto entry = queuedEntryWithPayload(_queue, _payloads, id, u"progress inventory");
    if (!entry) {
        co_return false;
    }
    const QByteArray bytes = co_await guarded(&_alive, &_queue, _payloads.loadPayload(*entry));
    // Stateless makes the decoder report a sequence cut off at the end of the bytes as an error;
    // otherwise it would wait for more input. The error flag has to be read after decode has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    const auto json = utf8.hasError() ? std::nullopt : tryParseJson(text);
    if (!json) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Managed backup progress inventory payload is invalid or corrupted"));
    }
    if (json->is_object()) {
        (void)ProgressInventory::fromJson(*json);
    }
    co_return true;
}

QCoro::Task<> ManagedCloudBackupProgressInventoryQueueService::queueProgressInventory(
    ManagedCloudBackupProgressInventoryRequest request) {
    _queue.ensureInitialized();
    refuseBlankArgument("orgId", request.orgId);
    refuseBlankArgument("backupProjectId", request.backupProjectId);
    refuseBlankArgument("project.id", request.project.id);
    const QString given = request.inventoryId.value_or(QString()).trimmed();
    if (!given.isEmpty() && co_await guarded(&_alive, &_queue, alreadyQueued(given))) {
        co_return;
    }
    // One reading of the clock serves the id, the computation time and the entry's times, so they
    // agree: 1700000000000000 microseconds gives "progress-1700000000000000".
    const Timestamp now = _clock.nowUtc();
    const QString id =
        given.isEmpty() ? QStringLiteral("progress-%1").arg(now.microsecondsSinceEpoch()) : given;
    refuseUnsafeObjectId("inventoryId", id);
    if (co_await guarded(&_alive, &_queue, alreadyQueued(id))) {
        co_return;
    }
    const ProgressInventory inventory = ManagedCloudBackupProgressInventoryBuilder::build(
        request.backupProjectId, request.comments, now, request.orgId, request.project,
        request.recordings);
    const QByteArray bytes = toJsonBytes(inventory.toJson());
    const CloudBackupUploadQueueEntry entry = entryFor(request, id, bytes, now);
    // The bytes are stored before the entry is queued. A crash between the two leaves a file of no
    // entry, which sweepPayloadsExcept can delete; the other order could leave an entry without
    // its bytes.
    co_await guarded(&_alive, &_queue, _payloads.savePayload(bytes, entry));
    // An inventory holds the project's whole progress: one that waits is needless beside it.
    co_await guarded(&_alive,
                     enqueueStoredPayload(_queue, _payloads, entry, _queue.replacedBy(entry)));
}

} // namespace orvel
