#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

class QIODevice;

// These calls block: anything but a small file belongs in `offThread`. All that change a file
// return only once the change would survive a power cut, and leave the old file when they fail.

namespace orvel {

/// A file could not be read or written.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason);
};

constexpr qint64 anyFileSize = std::numeric_limits<qint64>::max();

/// Throws `FileError`, also when the file holds more than `maxBytes`.
[[nodiscard]] QByteArray readFile(const QString& path, qint64 maxBytes = anyFileSize);
[[nodiscard]] std::optional<QByteArray> tryReadFile(const QString& path,
                                                    qint64 maxBytes = anyFileSize);
/// Hands the file to `consume` piece by piece. Throws `FileError`, also for anything but a plain
/// file or a link to one: a pipe in a file's place would hold the reader until something wrote
/// to it.
void readFileInChunks(const QString& path, const std::function<void(QByteArrayView)>& consume);

struct WriteOptions {
    bool ownerOnly = false;
    /// False for a file that `renameDurably` gives another name at once: that syncs the folder.
    bool syncName = true;
};

/// Creates or replaces a file in one step, making its folder if need be. Throws `FileError`.
void writeFileDurably(const QString& path, QByteArrayView bytes, WriteOptions options = {});
/// As above, for content that `write` streams. An exception from `write` abandons the new file.
void writeFileDurably(const QString& path, const std::function<void(QIODevice&)>& write,
                      WriteOptions options = {});
/// Writes a new file, making its folder if need be, without waiting for the disk: only for a tree
/// that replaces nothing until `syncTreeDurably` has run on it. Throws `FileError`.
void writeFileUnsynced(const QString& path, const std::function<void(QIODevice&)>& write);
/// Makes every file below the folder, and the names of all, durable. Throws `FileError`.
void syncTreeDurably(const QString& folder);
void copyFileDurably(const QString& from, const QString& to);
/// Copies to a new file, making its folder if need be, without waiting for the disk: only for a
/// copy that `moveFileDurably` then puts in its place. Throws `FileError`.
void copyFileUnsynced(const QString& from, const QString& to);
/// Renames over whatever is at `to`, or copies and deletes when that is on another volume.
void moveFileDurably(const QString& from, const QString& to);
/// Renames a file whose content is on the disk already over whatever is at `to`, in the same
/// folder, and makes the new name durable. Throws `FileError`.
void renameDurably(const QString& from, const QString& to);
/// The same where nothing is at `to` yet: false, and nothing renamed, where something is.
[[nodiscard]] bool moveDurablyUnlessTaken(const QString& from, const QString& to);
/// As above, for a disk that has no second names, such as a memory card: the name is claimed
/// first with an empty file, which a kill in between leaves behind.
[[nodiscard]] bool renameDurablyUnlessTaken(const QString& from, const QString& to);
/// Makes a file that someone else wrote, and its name, durable. Throws `FileError`.
void syncFile(const QString& path);
/// Whether `name` is that of the file that a durable write fills before it takes the name of the
/// one it replaces ("take.m4a.AbCdEf"), where the system has no nameless temporary files to give
/// it: what a kill in the middle of the write leaves behind.
[[nodiscard]] bool isDurableWriteTemporary(const QString& name);

/// The bytes free for this user on the volume that holds `path`; none when that is not known.
[[nodiscard]] std::optional<qint64> volumeFreeBytes(const QString& path);

/// Makes the folder and its parents, each one durably. Throws `FileError`.
void ensureFolder(const QString& path);

} // namespace orvel
