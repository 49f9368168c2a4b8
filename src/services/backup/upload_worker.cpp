#include "services/backup/upload_worker.h"

#include "platform/network/http_client.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/backend_address.h"
#include "services/backup/backend/safe_text.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/payload_store.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/upload_queue_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"

#include <QLoggingCategory>
#include <QPointer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logUpload, "orvel.backup.upload")

/// Only the start of the storage's answer is ever shown; its status alone says what became of
/// the upload.
constexpr qint64 shownUploadAnswerBytes = 64 * 1024;
/// Storage that is told not to replace an object answers this when the path holds one already.
constexpr int conflictStatus = 409;
const QString localProjectKey = QStringLiteral("localProjectId");

/// Ends the pass when it goes, also when the pass ends with an error or its queue went away.
class PassClaim {
public:
    explicit PassClaim(ManagedCloudBackupUploadQueueService& queue) : _queue(&queue) {}
    ~PassClaim() {
        if (_queue) {
            _queue->endPass();
        }
    }
    PassClaim(const PassClaim&) = delete;
    PassClaim& operator=(const PassClaim&) = delete;

private:
    QPointer<ManagedCloudBackupUploadQueueService> _queue;
};

/// The first `maxBytes` of the body, or what came of it before the transfer broke; the rest is
/// left unread.
QCoro::Task<QByteArray> readAnswerStart(HttpResponse& response, qint64 maxBytes) {
    QByteArray start;
    try {
        while (start.size() < maxBytes) {
            const std::optional<QByteArray> chunk = co_await response.readChunk();
            if (!chunk) {
                co_return start;
            }
            start += chunk->first(std::min<qint64>(chunk->size(), maxBytes - start.size()));
        }
    } catch (const HttpError& error) {
        qCDebug(logUpload) << "The storage's answer broke off:" << error.what();
        co_return start;
    }
    response.cancel();
    co_return start;
}

/// The backend keeps the project for the user who enrolled it, and this session is another one's:
/// the enrolling session was lost, as when the application ended after the backend renewed the
/// session and before the new one was saved.
bool isRefusalOfTheProject(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ManagedCloudBackupApiException& error) {
        return error.statusCode() == 403;
    } catch (...) {
        return false;
    }
}

/// The state speaks of the project's newest work: a checkpoint stamped before the last one queued
/// was overtaken, and what becomes of it changes only the count of what waits. One without a stamp
/// was queued before the project had any, so a stamp on the state came later.
bool isOvertaken(const CloudBackupUploadQueueEntry& checkpoint, const CloudBackupState& state) {
    return state.overtakes(checkpoint.hlc) || (!checkpoint.hlc && state.lastEntityHlc);
}

} // namespace

HttpManagedCloudBackupSignedUploader::HttpManagedCloudBackupSignedUploader(
    ManagedCloudBackupApiClient& api)
    : _api(api) {}

QCoro::Task<> HttpManagedCloudBackupSignedUploader::upload(QString filePath, qint64 sizeBytes,
                                                           ManagedCloudBackupUploadUrl address) {
    QList<std::pair<QByteArray, QByteArray>> headers =
        co_await guarded(&_alive, _api.signedUploadHeaders());
    using Header = std::pair<QByteArray, QByteArray>;
    headers.append(Header("cache-control", "max-age=3600"));
    headers.append(Header("content-type", "application/octet-stream"));
    headers.append(Header("x-upsert", "false"));
    const QUrl url(address.signedUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        throw std::runtime_error("The signed upload address did not parse");
    }
    if (!isAllowedBackendUrl(url) || !isSameOrigin(url, _api.backendUrl())) {
        throw ManagedCloudBackupSignedUploadException(
            500, QStringLiteral("Signed upload URL was not on the backend"));
    }
    qCDebug(logUpload).noquote() << "PUT" << safeAddress(url) << "path=" + address.path
                                 << "bytes=" + QString::number(sizeBytes) << authSummary(headers);
    const auto response =
        co_await guarded(&_alive, _api.http().send({.url = url,
                                                    .method = "PUT",
                                                    .headers = headers,
                                                    .idleTimeout = std::chrono::seconds(120),
                                                    .bodyFile = filePath,
                                                    .followRedirects = false}));
    const QByteArray body =
        co_await guarded(&_alive, readAnswerStart(*response, shownUploadAnswerBytes));
    const int status = response->status();
    const QString safeBody = safeResponseBody(QString::fromUtf8(body));
    qCDebug(logUpload).noquote() << "response" << status << "body=" + safeBody;
    if (status < 200 || status > 299) {
        throw ManagedCloudBackupSignedUploadException(
            status, safeBody == u"<empty>" ? QStringLiteral("Signed upload failed")
                                           : QStringLiteral("Signed upload failed: ") + safeBody);
    }
}

QString safeUploadErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ManagedCloudBackupApiException& failure) {
        return failure.statusAndMessage();
    } catch (const ManagedCloudBackupPayloadException& failure) {
        return failure.message();
    } catch (const ManagedCloudBackupSignedUploadException& failure) {
        return failure.statusAndMessage();
    } catch (const ManagedCloudBackupUploadCompletionException&) {
        return QStringLiteral("Checkpoint completion missing server checkpoint id");
    } catch (const std::invalid_argument&) {
        return QStringLiteral("Invalid managed backup upload entry");
    } catch (const std::logic_error&) {
        return QStringLiteral("Managed backup upload is not ready");
    } catch (...) {
        return QStringLiteral("Managed backup upload failed");
    }
}

ManagedCloudBackupUploadWorker::ManagedCloudBackupUploadWorker(Services services)
    : _services(services) {}

QCoro::Task<ManagedCloudBackupUploadWorkerResult>
ManagedCloudBackupUploadWorker::runOnce(qsizetype limit) {
    ManagedCloudBackupUploadQueueService& queue = _services.queue;
    if (!queue.tryBeginPass()) {
        co_return ManagedCloudBackupUploadWorkerResult{.alreadyRunning = true};
    }
    const PassClaim claim(queue);
    if (_services.connectivity != nullptr && !_services.connectivity->isOnline()) {
        co_return ManagedCloudBackupUploadWorkerResult{.pausedForOffline = true};
    }
    if (limit <= 0) {
        throw CloudBackupArgumentError(QStringLiteral("limit"), QStringLiteral("must be positive"),
                                       QString::number(limit));
    }
    queue.ensureInitialized();
    ManagedCloudBackupUploadWorkerResult result;
    QStringList sent;
    // What was queued before the user turned a project's backup off is not sent after it, and
    // the user may turn it off while an earlier entry of the pass is on its way.
    for (const CloudBackupUploadQueueEntry& entry :
         queue.readyEntries(limit, heldBackupProjectIds())) {
        if (heldBackupProjectIds().contains(entry.projectId)) {
            continue;
        }
        if (!queue.markUploading(entry.id)) {
            ++result.skippedCount;
            continue;
        }
        ++result.attemptedCount;
        try {
            // The queue is the application's, which may go before this worker does.
            const std::optional<QString> checkpointId =
                co_await guarded(&_alive, &queue, upload(entry));
            if (queue.markCompleted(entry.id, checkpointId.value_or(QString()))) {
                sent.append(entry.id);
            }
            if (checkpointId) {
                result.completedCheckpointIds.insert(entry.id, *checkpointId);
            }
            // Only a checkpoint is marked, and a checkpoint's upload yields its id.
            recordOutcome(entry, [&](auto& states, const QString& project, qint64 pending) {
                states.markBackupSucceeded(checkpointId.value_or(QString()), project, pending);
            });
            ++result.uploadedCount;
        } catch (const std::exception&) {
            const std::exception_ptr failure = std::current_exception();
            const QString error = safeUploadErrorText(failure);
            queue.markFailed(entry.id, error);
            ++result.failedCount;
            recordOutcome(entry, [&](auto& states, const QString& project, qint64 pending) {
                states.markBackupFailed(error, project, pending);
            });
            if (isRefusalOfTheProject(failure)) {
                askForRebind(entry.projectId);
            }
        }
    }
    co_await guarded(
        &_alive, deletePayloadsOnceDurable(_services.queue, _services.payloads, std::move(sent)));
    co_return result;
}

QCoro::Task<std::optional<QString>>
ManagedCloudBackupUploadWorker::upload(CloudBackupUploadQueueEntry entry) {
    co_await guarded(&_alive, &_services.queue, _services.payloads.verifyPayload(entry));
    const ManagedCloudBackupUploadUrl address =
        co_await guarded(&_alive, &_services.queue,
                         _services.api.createUploadUrl(entry.projectId, entry.objectPath));
    if (address.signedUrl.isEmpty()) {
        throw ManagedCloudBackupSignedUploadException(
            500, QStringLiteral("Signed upload URL was empty"));
    }
    if (!address.path.isEmpty() && address.path != entry.objectPath) {
        throw ManagedCloudBackupSignedUploadException(
            500, QStringLiteral("Signed upload path did not match queue entry"));
    }
    // Storage refuses a second upload of a path, and an earlier attempt may have stored these
    // bytes before its confirmation was lost, as when the application ended in between. The
    // backend checks what the path holds against the entry's size and checksum when it confirms;
    // where it does not confirm, the refusal is what failed.
    std::exception_ptr refusal;
    try {
        co_await guarded(&_alive, &_services.queue,
                         _services.uploader.upload(_services.payloads.payloadPath(entry.id),
                                                   entry.objectSizeBytes, address));
    } catch (const ManagedCloudBackupSignedUploadException& error) {
        if (error.statusCode() != conflictStatus) {
            throw;
        }
        refusal = std::current_exception();
    }
    Json confirmation;
    try {
        confirmation =
            co_await guarded(&_alive, &_services.queue, _services.api.completeUpload(entry));
    } catch (const std::exception&) {
        if (!refusal) {
            throw;
        }
    }
    if (refusal && confirmation.is_null()) {
        std::rethrow_exception(refusal);
    }
    if (entry.kind != CloudBackupUploadKind::checkpoint) {
        co_return std::nullopt;
    }
    const Json& checkpoint = jsonMember(confirmation, "checkpoint");
    const Json& id = jsonMember(checkpoint, "id");
    if (!checkpoint.is_object() || !id.is_string() || id.get<QString>().trimmed().isEmpty()) {
        throw ManagedCloudBackupUploadCompletionException(
            QStringLiteral("Checkpoint completion missing server checkpoint id"));
    }
    co_return id.get<QString>();
}

void ManagedCloudBackupUploadWorker::askForRebind(const QString& backupProjectId) {
    ManagedCloudBackupStateService* states = _services.states;
    if (states == nullptr) {
        return;
    }
    try {
        states->ensureInitialized();
        for (const auto& [localProjectId, state] : states->statesByLocalProjectId()) {
            if (state.projectId == backupProjectId && !state.requiresAuthRebind) {
                states->updateState(localProjectId, [](const CloudBackupState& current) {
                    return current.copyWith({.requiresAuthRebind = true});
                });
            }
        }
    } catch (const std::exception& failure) {
        qCWarning(logUpload) << "A project that needs binding again was not marked:"
                             << failure.what();
    }
}

QSet<QString> ManagedCloudBackupUploadWorker::heldBackupProjectIds() const {
    const ManagedCloudBackupStateService* states = _services.states;
    return states && states->isInitialized() ? states->heldBackupProjectIds() : QSet<QString>();
}

void ManagedCloudBackupUploadWorker::recordOutcome(
    const CloudBackupUploadQueueEntry& entry,
    const std::function<void(ManagedCloudBackupStateService&, const QString&, qint64)>& mark) {
    ManagedCloudBackupStateService* states = _services.states;
    const QString localProjectId = entry.metadata.value(localProjectKey);
    if (states == nullptr || localProjectId.isEmpty()) {
        return;
    }
    try {
        states->ensureInitialized();
        const std::optional<CloudBackupState> state = states->stateForLocalProject(localProjectId);
        if (!state) {
            return;
        }
        const qint64 pending = _services.queue.pendingCount(entry.projectId);
        if (entry.kind == CloudBackupUploadKind::checkpoint && !isOvertaken(entry, *state)) {
            mark(*states, localProjectId, pending);
        } else if (pending != state->pendingUploadCount) {
            // A start counts on it to tell a change never sent from one that was.
            states->updatePendingUploadCount(localProjectId, pending);
        }
    } catch (const std::exception& failure) {
        qCWarning(logUpload) << "An upload's outcome was not recorded:" << failure.what();
    }
}

ManagedCloudBackupDrainService::ManagedCloudBackupDrainService(
    ManagedCloudBackupStateService& states, ManagedCloudBackupUploadQueueService& queue,
    ManagedCloudBackupUploadWorker& worker)
    : _states(states), _queue(queue), _worker(worker) {}

QCoro::Task<ManagedCloudBackupUploadWorkerResult>
ManagedCloudBackupDrainService::drainOnce(qsizetype limit) {
    _states.ensureInitialized();
    _queue.ensureInitialized();
    ManagedCloudBackupUploadWorkerResult result =
        co_await guarded(&_alive, &_queue, _worker.runOnce(limit));
    // One write and one notice for every count that moved: each saved change writes all the
    // states, and a restore may have brought very many whose counts the first drain corrects.
    ManagedCloudBackupStateService::States recounted;
    for (const auto& [localProjectId, state] : _states.statesByLocalProjectId()) {
        const qint64 count = _queue.pendingCount(state.projectId);
        if (count != state.pendingUploadCount) {
            recounted.insert(localProjectId, state.copyWith({.pendingUploadCount = count}));
        }
    }
    _states.saveStates(recounted);
    co_return result;
}

} // namespace orvel
