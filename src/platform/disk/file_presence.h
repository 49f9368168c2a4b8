#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>
#include <system_error>

namespace orvel {

/// Whether anything is at `path`, following links, asked of the system in one call. Where the
/// system cannot tell, as for a folder on the way that may not be searched, it gives false and
/// sets `error`; a name that is simply not there is no error.
[[nodiscard]] bool pathExists(const QString& path, std::error_code& error);

/// Answers as `pathExists` for many paths inside one folder, which it holds open, so that each
/// question walks only the part of its path below that folder. A path outside the folder, one with
/// a step such as ".." below it, and every path when the folder cannot be opened are asked as
/// `pathExists` asks. The folder is opened when first needed, and may be asked about from several
/// threads at once.
class FolderPresence {
public:
    explicit FolderPresence(const QString& folder);
    FolderPresence(const FolderPresence&) = delete;
    FolderPresence& operator=(const FolderPresence&) = delete;
    ~FolderPresence();

    [[nodiscard]] bool pathExists(const QString& path, std::error_code& error) const;

private:
    void open() const;

    QString _folder;
    mutable std::once_flag _opening;
    /// The folder's path in the system's form, ending in a separator.
    mutable QByteArray _prefix;
    mutable int _descriptor = -1;
};

} // namespace orvel
