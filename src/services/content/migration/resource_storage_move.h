#pragma once

#include "services/content/migration/resource_storage_location.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace orvel {

/// How a failure that escaped the move is reported.
[[nodiscard]] ResourceMigrationStatus migrationStatusForEscapedRunner(const std::exception& error);

/// The move of the content from the place in use to another, from the start of the install's
/// running move to its end. It is shared with the move under way, which may outlive whoever
/// started it.
class ResourceStorageMove : public QObject,
                            public std::enable_shared_from_this<ResourceStorageMove> {
    Q_OBJECT

public:
    /// A move that stops when `isCancelled` answers true and reports copied and total bytes.
    using MakeMigration = std::function<std::unique_ptr<ResourceMigration>(
        std::function<bool()> isCancelled, std::function<void(qint64, qint64)> onProgress)>;

    ResourceStorageMove(ResourceMigrationActivity& activity, MakeMigration makeMigration);

    /// Whether the content can move from `from` to `to`: another place, one that can be written,
    /// and content to move.
    [[nodiscard]] static bool canMove(const ResourceStorageCandidate& from,
                                      const ResourceStorageCandidate& to);

    /// Moves the content from `from` to `to`, with the room that `location` finds there. A failure
    /// that escapes the move is its outcome; `Cancelled` when `asker` goes meanwhile, and the
    /// running move then still ends.
    [[nodiscard]] QCoro::Task<ResourceMigrationOutcome>
    run(const QObject* asker, std::shared_ptr<ResourceStorageLocationService> location,
        ResourceStorageCandidate from, ResourceStorageCandidate to);
    /// Asks the move under way to stop.
    void requestStop();

    [[nodiscard]] qint64 copiedBytes() const { return _copiedBytes; }
    [[nodiscard]] qint64 totalBytes() const { return _totalBytes; }

signals:
    /// The move copied more.
    void progressed();

private:
    void endActivity();

    QPointer<ResourceMigrationActivity> _activity;
    MakeMigration _makeMigration;
    bool _stopRequested = false;
    qint64 _copiedBytes = 0;
    qint64 _totalBytes = 0;
};

} // namespace orvel
