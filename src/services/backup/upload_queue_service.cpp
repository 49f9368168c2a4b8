#include "services/backup/upload_queue_service.h"

#include "platform/preferences/preference_store.h"
#include "services/backup/payload_store.h"
#include "services/backup/records/backup_errors.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logQueue, "orvel.backup.queue")

const QString queueKey = QStringLiteral("managed_cloud_backup_upload_queue");

bool compareEntries(const CloudBackupUploadQueueEntry& a, const CloudBackupUploadQueueEntry& b) {
    const qint64 first = a.createdAt ? a.createdAt->microsecondsSinceEpoch() : 0;
    const qint64 second = b.createdAt ? b.createdAt->microsecondsSinceEpoch() : 0;
    if (first != second) {
        return first < second;
    }
    return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
}

// A failed entry waits `retryDelay` from when it failed. One whose wait ends further off than that
// failed by a clock that was ahead and has since been set right, and is due now rather than once
// the clock catches up with the wrong time.
bool isDue(const CloudBackupUploadQueueEntry& entry, const Timestamp& now) {
    return entry.isReady(now) ||
           (entry.status != CloudBackupUploadStatus::uploading && entry.nextAttemptAt &&
            *entry.nextAttemptAt > now + ManagedCloudBackupUploadQueueService::retryDelay);
}

/// Two backups of one project may overlap, and the one that began first may be queued last: what
/// it holds is older than the copy that waits, which it must not replace. Their stamps tell the
/// order, also where the wall clock was set back since the waiting one was made. One without a
/// stamp was begun before the project had any, so one with a stamp holds more. The time it was made
/// tells the order of entries without them or with equal ones.
bool isMadeNoLaterThan(const CloudBackupUploadQueueEntry& waiting,
                       const CloudBackupUploadQueueEntry& newer) {
    if (waiting.hlc && newer.hlc) {
        if (const auto order = waiting.hlc->compareTo(*newer.hlc); order != 0) {
            return order < 0;
        }
    } else if (waiting.hlc || newer.hlc) {
        return newer.hlc.has_value();
    }
    const qint64 waitingMade = waiting.createdAt ? waiting.createdAt->microsecondsSinceEpoch() : 0;
    const qint64 newerMade = newer.createdAt ? newer.createdAt->microsecondsSinceEpoch() : 0;
    return waitingMade <= newerMade;
}

/// The readable entries in their stored order. A damaged text stays until the next change
/// replaces it.
QList<CloudBackupUploadQueueEntry> readStoredQueue(const PreferenceStore& preferences) {
    std::optional<QString> text;
    try {
        text = preferences.getString(queueKey);
    } catch (const PreferenceTypeException&) {
        qCWarning(logQueue) << "The stored upload queue is no text";
        return {};
    }
    const auto json = text && !text->isEmpty() ? tryParseJson(*text) : std::nullopt;
    if (!json || !json->is_array()) {
        return {};
    }
    QList<CloudBackupUploadQueueEntry> loaded;
    QSet<QString> ids;
    for (const Json& item : *json) {
        if (!item.is_object()) {
            continue;
        }
        try {
            CloudBackupUploadQueueEntry entry = CloudBackupUploadQueueEntry::fromJson(item);
            // Each change of an entry finds the first under its id, so a second one would stay
            // ready for ever and have every pass try the first again at once.
            if (ids.contains(entry.id)) {
                qCWarning(logQueue) << "Skipped a second upload entry of one id";
                continue;
            }
            ids.insert(entry.id);
            loaded.append(std::move(entry));
        } catch (const JsonError& error) {
            qCWarning(logQueue) << "Skipped an unreadable upload entry:" << error.what();
        }
    }
    return loaded;
}

} // namespace

ManagedCloudBackupUploadQueueService::ManagedCloudBackupUploadQueueService(
    PreferenceStore& preferences, const Clock& clock,
    const ManagedCloudBackupPayloadFileStore* payloads)
    : _preferences(preferences), _clock(clock), _payloads(payloads) {}

void ManagedCloudBackupUploadQueueService::initialize() {
    const bool firstLoad = !_initialized;
    QList<CloudBackupUploadQueueEntry> loaded = readStoredQueue(_preferences);
    bool reset = false;
    const Timestamp now = _clock.nowUtc();
    for (CloudBackupUploadQueueEntry& entry : loaded) {
        if (entry.status == CloudBackupUploadStatus::uploading) {
            entry = entry.copyWith({.status = CloudBackupUploadStatus::queued, .updatedAt = now});
            reset = true;
        }
    }
    _entries = std::move(loaded);
    _initialized = true;
    if (reset) {
        persist();
    }
    if (firstLoad) {
        sweepPayloadsOfNoEntry();
    }
    emit changed();
}

void ManagedCloudBackupUploadQueueService::sweepPayloadsOfNoEntry() const {
    if (!_payloads) {
        return;
    }
    QStringList queued;
    for (const CloudBackupUploadQueueEntry& entry : _entries) {
        queued.append(entry.id);
    }
    // A crash may have left a payload between its writing and the queueing of its entry. Nothing
    // is queued before the queue has loaded, and the sweep lists the folder as it starts: what
    // this run saves afterwards stays, whoever loaded the queue.
    launch(_payloads->sweepPayloadsExcept(queued));
}

void ManagedCloudBackupUploadQueueService::requireInitialized() const {
    if (!_initialized) {
        throw CloudBackupStateError(
            QStringLiteral("ManagedCloudBackupUploadQueueService is not initialized"));
    }
}

QList<CloudBackupUploadQueueEntry> ManagedCloudBackupUploadQueueService::entries() const {
    requireInitialized();
    return _entries;
}

std::optional<CloudBackupUploadQueueEntry>
ManagedCloudBackupUploadQueueService::entry(const QString& id) const {
    requireInitialized();
    for (const auto& entry : _entries) {
        if (entry.id == id) {
            return entry;
        }
    }
    return std::nullopt;
}

CloudBackupUploadQueueEntry
ManagedCloudBackupUploadQueueService::enqueue(const CloudBackupUploadQueueEntry& entry,
                                              const QStringList& replacing) {
    requireInitialized();
    if (entry.id.isEmpty()) {
        throw CloudBackupArgumentError(QStringLiteral("entry.id"),
                                       QStringLiteral("must not be empty"));
    }
    if (auto queued = this->entry(entry.id)) {
        return *queued;
    }
    const Timestamp now = _clock.nowUtc();
    const CloudBackupUploadQueueEntry queued =
        entry.copyWith({.status = CloudBackupUploadStatus::queued,
                        .updatedAt = now,
                        .createdAt = entry.createdAt.value_or(now),
                        .lastError = QString()});
    _entries.removeIf([&replacing](const CloudBackupUploadQueueEntry& waiting) {
        return replacing.contains(waiting.id);
    });
    _entries.append(queued);
    sortAndPersist();
    return queued;
}

QStringList
ManagedCloudBackupUploadQueueService::replacedBy(const CloudBackupUploadQueueEntry& newer) const {
    requireInitialized();
    QStringList replaced;
    for (const auto& entry : _entries) {
        // The entry itself may be queued already, by a flow that ran meanwhile: its payload stays.
        if (entry.projectId == newer.projectId && entry.kind == newer.kind &&
            entry.id != newer.id && entry.status != CloudBackupUploadStatus::uploading &&
            isMadeNoLaterThan(entry, newer)) {
            replaced.append(entry.id);
        }
    }
    return replaced;
}

QList<CloudBackupUploadQueueEntry>
ManagedCloudBackupUploadQueueService::readyEntries(qsizetype limit,
                                                   const QSet<QString>& held) const {
    requireInitialized();
    const Timestamp now = _clock.nowUtc();
    QList<CloudBackupUploadQueueEntry> ready;
    for (const auto& entry : _entries) {
        if (ready.size() >= limit) {
            break;
        }
        if (isDue(entry, now) && !held.contains(entry.projectId)) {
            ready.append(entry);
        }
    }
    return ready;
}

bool ManagedCloudBackupUploadQueueService::markUploading(const QString& id) {
    requireInitialized();
    for (auto& entry : _entries) {
        if (entry.id == id) {
            entry = entry.copyWith(
                {.status = CloudBackupUploadStatus::uploading, .updatedAt = _clock.nowUtc()});
            sortAndPersist();
            return true;
        }
    }
    return false;
}

bool ManagedCloudBackupUploadQueueService::markCompleted(const QString& id,
                                                         const QString& checkpointId) {
    requireInitialized();
    const qsizetype removed = _entries.removeIf(
        [&id](const CloudBackupUploadQueueEntry& entry) { return entry.id == id; });
    if (removed == 0) {
        return false;
    }
    if (!checkpointId.isEmpty()) {
        _completedCheckpoints.insert(id, checkpointId);
    }
    sortAndPersist();
    return true;
}

bool ManagedCloudBackupUploadQueueService::markFailed(const QString& id, const QString& error) {
    requireInitialized();
    const Timestamp now = _clock.nowUtc();
    for (auto& entry : _entries) {
        if (entry.id == id) {
            // A stored count may be any number: the largest one stays.
            const qint64 attempts = entry.attemptCount < std::numeric_limits<qint64>::max()
                                        ? entry.attemptCount + 1
                                        : entry.attemptCount;
            entry = entry.copyWith({.status = CloudBackupUploadStatus::failed,
                                    .updatedAt = now,
                                    .attemptCount = attempts,
                                    .nextAttemptAt = now + retryDelay,
                                    .lastError = error});
            sortAndPersist();
            return true;
        }
    }
    return false;
}

bool ManagedCloudBackupUploadQueueService::retryNow(const QString& projectId) {
    requireInitialized();
    const Timestamp now = _clock.nowUtc();
    bool found = false;
    for (auto& entry : _entries) {
        if (entry.projectId == projectId && entry.status == CloudBackupUploadStatus::failed) {
            entry =
                entry.copyWith({.status = entry.status, .updatedAt = now, .nextAttemptAt = now});
            found = true;
        }
    }
    if (found) {
        sortAndPersist();
    }
    return found;
}

qint64 ManagedCloudBackupUploadQueueService::pendingCount(const QString& projectId) const {
    requireInitialized();
    return std::count_if(_entries.cbegin(), _entries.cend(), [&](const auto& entry) {
        return projectId.isEmpty() || entry.projectId == projectId;
    });
}

std::optional<Timestamp>
ManagedCloudBackupUploadQueueService::nextAttemptAt(const QSet<QString>& held) const {
    requireInitialized();
    const Timestamp now = _clock.nowUtc();
    std::optional<Timestamp> earliest;
    for (const auto& entry : _entries) {
        if (entry.status == CloudBackupUploadStatus::uploading || held.contains(entry.projectId)) {
            continue;
        }
        const Timestamp due = isDue(entry, now) ? now : entry.nextAttemptAt->toUtc();
        if (!earliest || due < *earliest) {
            earliest = due;
        }
    }
    return earliest;
}

std::optional<QString>
ManagedCloudBackupUploadQueueService::completedCheckpointId(const QString& entryId) const {
    const auto found = _completedCheckpoints.constFind(entryId);
    return found == _completedCheckpoints.cend() ? std::nullopt : std::make_optional(*found);
}

QCoro::Task<bool> ManagedCloudBackupUploadQueueService::flush() {
    return _preferences.flush();
}

bool ManagedCloudBackupUploadQueueService::tryBeginPass() {
    if (_passRunning) {
        return false;
    }
    _passRunning = true;
    return true;
}

void ManagedCloudBackupUploadQueueService::endPass() {
    _passRunning = false;
    emit passEnded();
}

QCoro::Task<> deletePayloadsOnceDurable(ManagedCloudBackupUploadQueueService& queue,
                                        const ManagedCloudBackupPayloadFileStore& payloads,
                                        QStringList ids) {
    if (ids.isEmpty() || !co_await guarded(&queue, queue.flush())) {
        co_return;
    }
    for (const QString& id : ids) {
        try {
            payloads.deletePayload(id);
        } catch (const std::exception& error) {
            qCWarning(logQueue) << "A payload that left the queue stays behind:" << error.what();
        }
    }
}

std::optional<CloudBackupUploadQueueEntry>
queuedEntryWithPayload(const ManagedCloudBackupUploadQueueService& queue,
                       const ManagedCloudBackupPayloadFileStore& payloads, const QString& id,
                       QStringView kind) {
    auto entry = queue.entry(id);
    if (entry && !payloads.hasPayload(id)) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Managed backup %1 payload was not found").arg(kind));
    }
    return entry;
}

QCoro::Task<CloudBackupUploadQueueEntry>
enqueueStoredPayload(ManagedCloudBackupUploadQueueService& queue,
                     const ManagedCloudBackupPayloadFileStore& payloads,
                     CloudBackupUploadQueueEntry entry, QStringList replacing) {
    CloudBackupUploadQueueEntry queued;
    const bool queuedAlready = queue.entry(entry.id).has_value();
    try {
        queued = queue.enqueue(entry, replacing);
    } catch (const std::exception&) {
        payloads.deletePayload(entry.id);
        throw;
    }
    if (queuedAlready) {
        // The entry under that id won, and the waiting ones stay with their payloads.
        replacing.clear();
    }
    // Queued means kept: an entry that a kill took away would have its payload swept at the next
    // start. One the disk refused stays pending and is written once it can be.
    if (!co_await guarded(&queue, queue.flush())) {
        throw ManagedCloudBackupPayloadException(
            QStringLiteral("Managed backup queue could not be saved"));
    }
    co_await deletePayloadsOnceDurable(queue, payloads, std::move(replacing));
    co_return queued;
}

void ManagedCloudBackupUploadQueueService::sortAndPersist() {
    std::stable_sort(_entries.begin(), _entries.end(), compareEntries);
    persist();
    emit changed();
}

void ManagedCloudBackupUploadQueueService::persist() {
    Json list = Json::array();
    for (const auto& entry : _entries) {
        list.push_back(entry.toJson());
    }
    _preferences.setString(queueKey, toJsonText(list));
}

} // namespace orvel
