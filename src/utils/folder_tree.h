#pragma once

#include "utils/task.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <optional>

// These calls block. None follows a link, and the deleting ones do nothing for a path that is
// empty, relative or the root of a volume: a missing setting must never empty the working folder.

namespace orvel {

/// The direct children, hidden ones too. Empty when the folder does not exist; throws `FileError`
/// when it cannot be listed.
[[nodiscard]] QFileInfoList listFolder(const QString& folder);

/// What a folder's listing says of an entry, without asking the system again for each.
struct FolderEntry {
    enum class Kind { file, folder, link, other };

    QString name;
    QString path;
    Kind kind = Kind::other;
};

/// The direct children as the listing gives them; a link is `link`, whatever it points to. Empty
/// when the folder does not exist; throws `FileError` when it cannot be listed.
[[nodiscard]] QList<FolderEntry> listFolderEntries(const QString& folder);

/// Hands on the name of each plain file directly inside, as `listFolderEntries` tells them; a link
/// is none. Nothing when the folder does not exist; throws `FileError` when it cannot be listed.
void forEachPlainFileName(const QString& folder, const std::function<void(const QString&)>& take);

/// The bytes of all plain files below the folder that can be reached; 0 for one that is missing.
[[nodiscard]] qint64 sumDirectoryBytes(const QString& folder);
/// `sumDirectoryBytes` on a worker, for the interface thread.
[[nodiscard]] QCoro::Task<qint64> calculateDirectorySize(QString folder);

/// The first entry on the way from `base` down to `path` that is a link (or a junction), `path`
/// itself included and `base` not, or `path` when it does not lie below `base`; none when the
/// way holds no link. Entries that do not exist end the way: nothing below them can be a link.
[[nodiscard]] std::optional<QString> linkOnTheWay(const QString& base, const QString& path);

/// Whether both paths name one folder, also where a link leads from one to the other.
[[nodiscard]] bool isSameFolder(const QString& a, const QString& b);

/// Deletes a file or a link, but never a folder. Best effort.
void deleteFileQuietly(const QString& path);
/// Deletes a file, a link, or a folder with all that can be deleted of it. Best effort.
void deleteTreeQuietly(const QString& path);
/// Deletes what is in a folder and keeps the folder. Best effort.
void emptyFolderQuietly(const QString& folder);

} // namespace orvel
