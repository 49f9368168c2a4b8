#include "platform/disk/file_presence.h"

#ifdef Q_OS_WIN
#include <QFileInfo>

#include <filesystem>
#else
#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#endif

namespace orvel {

#ifdef Q_OS_WIN
bool pathExists(const QString& path, std::error_code& error) {
    return std::filesystem::exists(QFileInfo(path).filesystemFilePath(), error);
}
#else
// Thousands of records are checked at every start, so this goes straight to the system: no file
// information object and no conversion into a path object on the way.
bool pathExists(const QString& path, std::error_code& error) {
    error.clear();
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        return true;
    }
    const int cause = errno;
    if (cause == ENOENT || cause == ENOTDIR) {
        return false;
    }
    // Too large to describe, but there.
    if (cause == EOVERFLOW) {
        return true;
    }
    error.assign(cause, std::generic_category());
    return false;
}
#endif

} // namespace orvel
