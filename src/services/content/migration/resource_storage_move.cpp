/*
 * Runs one move of the content and turns an exception that escapes it into an outcome. `run`
 * clears the counters, marks the activity as begun, asks for the free room and then awaits a
 * migration built by the factory it was given. That migration polls for a stop, and its progress
 * lands in the fields before the signal goes out. The activity is held weakly, so each use tests
 * it first.
 */
#include "services/content/migration/resource_storage_move.h"

#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logStorage, "orvel.resource_storage")

} // namespace

// An exception is never reported as `interrupted`: that becomes `commitFailed`, and other statuses
// pass unchanged.
ResourceMigrationStatus migrationStatusForEscapedRunner(const std::exception& error) {
    const ResourceMigrationStatus status = resourceMigrationStatusForIo(error);
    return status == ResourceMigrationStatus::interrupted ? ResourceMigrationStatus::commitFailed
                                                          : status;
}

ResourceStorageMove::ResourceStorageMove(ResourceMigrationActivity& activity,
                                         MakeMigration makeMigration)
    : _activity(&activity), _makeMigration(std::move(makeMigration)) {}

bool ResourceStorageMove::canMove(const ResourceStorageCandidate& from,
                                  const ResourceStorageCandidate& to) {
    // An unknown size counts as 0, so content that was not measured cannot be moved.
    return to.path != from.path && to.writable && from.consumedBytes.value_or(0) > 0;
}

QCoro::Task<ResourceMigrationOutcome>
ResourceStorageMove::run(const QObject* asker,
                         std::shared_ptr<ResourceStorageLocationService> location,
                         ResourceStorageCandidate from, ResourceStorageCandidate to) {
    // Held until the move ends, whoever lets go of it meanwhile.
    const std::shared_ptr<ResourceStorageMove> self = shared_from_this();
    _stopRequested = false;
    _copiedBytes = 0;
    _totalBytes = 0;
    if (_activity) {
        _activity->begin();
    }
    ResourceMigrationOutcome outcome;
    try {
        const auto free = co_await guarded(asker, location->freeBytesForPath(to.path));
        // Both callbacks hold a bare `this`, which `self` keeps alive as long as this frame
        // exists.
        const auto migration = _makeMigration(
            [this] { return _stopRequested || (_activity && _activity->cancelRequested()); },
            [this](qint64 copied, qint64 total) {
                _copiedBytes = copied;
                _totalBytes = total;
                emit progressed();
            });
        // Room measured just now wins over the figure in `to`, which serves only when the
        // measuring gave none.
        outcome = co_await guarded(
            asker, migration->run(
                       {.sourceContentRoot = resourceContentRootForCandidate(from.path, from.kind),
                        .destContentRoot = resourceContentRootForCandidate(to.path, to.kind),
                        .destParentPath = to.path,
                        .destKind = to.kind,
                        .destFreeBytes = free ? free : to.freeBytes}));
    } catch (const std::exception& error) {
        qCWarning(logStorage) << "A move failed:" << error.what();
        outcome = {.status = migrationStatusForEscapedRunner(error),
                   .failedPhase = ResourceMigrationPhase::precheck};
    } catch (const Cancelled&) {
        // A cancelled wait gives no outcome, yet the activity must end before the exception passes
        // on, or it would stay begun.
        endActivity();
        throw;
    }
    endActivity();
    if (!_activity) {
        // The install went meanwhile, and with it whoever waits for the move.
        throw Cancelled();
    }
    co_return outcome;
}

void ResourceStorageMove::requestStop() {
    // The migration learns of this when it next asks. The flag works even when the activity is
    // gone.
    _stopRequested = true;
    if (_activity) {
        _activity->requestCancel();
    }
}

void ResourceStorageMove::endActivity() {
    if (_activity) {
        _activity->end();
    }
}

} // namespace orvel
