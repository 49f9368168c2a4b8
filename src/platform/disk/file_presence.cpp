#include "platform/disk/file_presence.h"

#ifdef Q_OS_WIN
#include <QFileInfo>

#include <filesystem>
#else
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvel {

#ifdef Q_OS_WIN
bool pathExists(const QString& path, std::error_code& error) {
    return std::filesystem::exists(QFileInfo(path).filesystemFilePath(), error);
}
#else
// Thousands of records are checked at every start, so this goes straight to the system: no file
// information object, no conversion into a path object and no file status on the way. The
// effective ids decide, as they do for a file status.
bool pathExists(const QString& path, std::error_code& error) {
    error.clear();
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), F_OK, AT_EACCESS) == 0) {
        return true;
    }
    const int cause = errno;
    if (cause == ENOENT || cause == ENOTDIR) {
        return false;
    }
    error.assign(cause, std::generic_category());
    return false;
}
#endif

} // namespace orvel
