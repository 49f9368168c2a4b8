#pragma once

#include "services/content/migration/resource_migration.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <stdexcept>

namespace orvel {

/// The files of a resource move: which are copied and whether the move may start, and the copy
/// and hash of one file on a worker, which a stop request ends at the next chunk.
namespace migration_files {

/// A listing of a root failed.
class ScanFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Unwinds a move that the user stopped. No `std::exception`, so that no handler of failures
/// takes it for one.
struct MigrationCancelled {};

enum class Stop : int { none, cancel, wipe };

/// What the interface thread tells the workers of a move: whether to stop, and how far they are.
struct WorkerSignals {
    std::atomic<int> stop{int(Stop::none)};
    std::atomic<qint64> doneBytes{0};

    /// Throws `MigrationCancelled`, or `ResourceStorageWipeInterrupt` once the wipe has started.
    void throwIfStopped() const;
};

/// One file of a move, by its path inside the root.
struct FileOp {
    QString relativePath;
    qint64 size = 0;
    /// A file of the same size is already at the destination.
    bool skip = false;
    /// The destination's own copy of a catalogue file is overwritten.
    bool replaces = false;
};

/// What a move copies, in order, or why it may not start.
struct Plan {
    QList<FileOp> ops;
    qint64 totalBytes = 0;
    std::optional<ResourceMigrationStatus> refusal;
    std::optional<qint64> requiredBytes;
    std::optional<qint64> availableBytes;
    /// The file that refused the move.
    QString detail;

    /// The cache's list and its staged form, where the destination had neither of its own: the
    /// merge after the copy makes them, and undoing the move takes them back.
    QStringList cacheListsMade;

    /// The files that the move brings where none was, by their paths in the root.
    [[nodiscard]] QStringList copies() const;
};

[[nodiscard]] bool isOutsideRoot(const QString& relativePath);
/// The content of a root, in the order in which it is measured and copied. Throws
/// `ScanFailure`.
[[nodiscard]] QStringList resourceFiles(const QString& root);
/// The files to copy from `source` to `dest`, refused when `dest` lies in a content folder of
/// `source`, a file is too large for a card, a different file is in the way, or the destination
/// lacks the room (with headroom inside the device). Throws `ScanFailure`.
[[nodiscard]] Plan makePlan(const QString& source, const QString& dest, ResourceStorageKind kind,
                            std::optional<qint64> freeBytes);

/// Streams the file to a temporary name beside its destination and moves it into place, which
/// syncs it first. A failure leaves no temporary file. Throws `FileError`, or as
/// `WorkerSignals::throwIfStopped`.
void copyOne(const QString& from, const QString& to, WorkerSignals& control);
/// The file's SHA-256 in hex, read in chunks that a stop request ends.
[[nodiscard]] QString hashOf(const QString& path, WorkerSignals& control);

} // namespace migration_files
} // namespace orvel
