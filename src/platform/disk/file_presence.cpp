#include "platform/disk/file_presence.h"

#ifdef Q_OS_WIN
#include <QFileInfo>

#include <filesystem>
#else
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#endif

namespace orvel {

#ifdef Q_OS_WIN
bool pathExists(const QString& path, std::error_code& error) {
    return std::filesystem::exists(QFileInfo(path).filesystemFilePath(), error);
}

FolderPresence::FolderPresence(const QString& folder) : _folder(folder) {}

FolderPresence::~FolderPresence() = default;

bool FolderPresence::pathExists(const QString& path, std::error_code& error) const {
    return orvel::pathExists(path, error);
}
#else
namespace {

// The effective ids decide, as they do for a file status.
bool existsAt(int folder, const char* path, std::error_code& error) {
    error.clear();
    if (::faccessat(folder, path, F_OK, AT_EACCESS) == 0) {
        return true;
    }
    const int cause = errno;
    if (cause == ENOENT || cause == ENOTDIR) {
        return false;
    }
    error.assign(cause, std::generic_category());
    return false;
}

/// Whether a path below a folder reaches the same file from the folder's handle as from its whole
/// path: it must name something inside, and "." or ".." would make the two walks differ once the
/// folder is reached through a link.
bool staysInside(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t stop = std::min(relative.find('/', start), relative.size());
        const std::string_view step = relative.substr(start, stop - start);
        if (step == "." || step == "..") {
            return false;
        }
        start = stop + 1;
    }
    return true;
}

} // namespace

// Thousands of records are checked at every start, so this goes straight to the system: no file
// information object, no conversion into a path object and no file status on the way.
bool pathExists(const QString& path, std::error_code& error) {
    return existsAt(AT_FDCWD, QFile::encodeName(path).constData(), error);
}

FolderPresence::FolderPresence(const QString& folder) : _folder(folder) {}

void FolderPresence::open() const {
    if (_folder.isEmpty()) {
        return;
    }
    _prefix = QFile::encodeName(_folder);
    if (!_prefix.endsWith('/')) {
        _prefix += '/';
    }
    _descriptor = ::open(_prefix.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

FolderPresence::~FolderPresence() {
    if (_descriptor >= 0) {
        ::close(_descriptor);
    }
}

bool FolderPresence::pathExists(const QString& path, std::error_code& error) const {
    std::call_once(_opening, [this] { open(); });
    const QByteArray encoded = QFile::encodeName(path);
    // A whole path too long for the system fails, though the part below the folder may not.
    if (_descriptor >= 0 && encoded.size() < PATH_MAX && encoded.startsWith(_prefix)) {
        // The rest of the encoded path, which ends where it does.
        const char* relative = encoded.constData() + _prefix.size();
        if (staysInside(std::string_view(
                relative, static_cast<std::size_t>(encoded.size() - _prefix.size())))) {
            return existsAt(_descriptor, relative, error);
        }
    }
    return existsAt(AT_FDCWD, encoded.constData(), error);
}
#endif

} // namespace orvel
