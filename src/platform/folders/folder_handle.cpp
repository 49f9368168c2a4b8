#include "platform/folders/folder_handle.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {
namespace {

/// A file is read in steps of at least this many bytes beyond what it claims to hold.
constexpr qint64 readStep = 4096;

FolderHandle::Entry::Kind kindOf(mode_t mode) {
    using Kind = FolderHandle::Entry::Kind;
    if (S_ISLNK(mode)) {
        return Kind::link;
    }
    if (S_ISDIR(mode)) {
        return Kind::folder;
    }
    return S_ISREG(mode) ? Kind::file : Kind::other;
}

/// The kind that the listing tells, or, on a file system that tells none, the entry's own.
FolderHandle::Entry::Kind kindOf(int folder, const dirent& entry) {
    using Kind = FolderHandle::Entry::Kind;
    switch (entry.d_type) {
    case DT_LNK:
        return Kind::link;
    case DT_DIR:
        return Kind::folder;
    case DT_REG:
        return Kind::file;
    case DT_UNKNOWN: {
        struct stat status{};
        return ::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                   ? kindOf(status.st_mode)
                   : Kind::other;
    }
    default:
        return Kind::other;
    }
}

int openAt(int folder, const QString& name, int flags) {
    int descriptor = -1;
    do {
        descriptor = ::openat(folder, QFile::encodeName(name).constData(), flags | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::optional<QByteArray> readAll(int file, qint64 maxBytes) {
    struct stat status{};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // One more byte than claimed, so that the end of a file that is as long as it says shows at
    // once, and one that grew is read on.
    QByteArray bytes(std::min<qint64>(status.st_size, maxBytes) + 1, Qt::Uninitialized);
    qint64 read = 0;
    while (true) {
        if (read == bytes.size()) {
            if (read > maxBytes) {
                return std::nullopt;
            }
            bytes.resize(std::min(read + readStep, maxBytes + 1));
        }
        const ssize_t count =
            ::read(file, bytes.data() + read, static_cast<size_t>(bytes.size() - read));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        read += count;
    }
    bytes.truncate(read);
    return bytes;
}

} // namespace

std::optional<FolderHandle> FolderHandle::open(const QString& path) {
    const int descriptor = openAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY);
    return descriptor >= 0 ? std::optional(FolderHandle(descriptor)) : std::nullopt;
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : _descriptor(std::exchange(other._descriptor, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
        _descriptor = std::exchange(other._descriptor, -1);
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (_descriptor >= 0) {
        ::close(_descriptor);
    }
}

std::optional<FolderHandle> FolderHandle::openFolder(const QString& name) const {
    const int descriptor = openAt(_descriptor, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    return descriptor >= 0 ? std::optional(FolderHandle(descriptor)) : std::nullopt;
}

std::optional<std::vector<FolderHandle::Entry>> FolderHandle::entries() const {
    // The listing takes a descriptor of its own: it reads from that one's position and closes it.
    const int listed = openAt(_descriptor, QStringLiteral("."), O_RDONLY | O_DIRECTORY);
    DIR* const folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) {
        if (listed >= 0) {
            ::close(listed);
        }
        return std::nullopt;
    }
    std::vector<Entry> found;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            found.push_back({.name = QFile::decodeName(entry->d_name),
                             .kind = kindOf(::dirfd(folder), *entry)});
        }
        errno = 0;
    }
    const bool complete = errno == 0;
    ::closedir(folder);
    return complete ? std::optional(std::move(found)) : std::nullopt;
}

bool FolderHandle::holdsFile(const QString& name) const {
    struct stat status{};
    return ::fstatat(_descriptor, QFile::encodeName(name).constData(), &status, 0) == 0 &&
           S_ISREG(status.st_mode);
}

std::optional<QByteArray> FolderHandle::readFile(const QString& name, qint64 maxBytes) const {
    // Not blocking, so that a pipe put in a file's place cannot hold the reader.
    const int file = openAt(_descriptor, name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        return std::nullopt;
    }
    auto bytes = readAll(file, maxBytes);
    ::close(file);
    return bytes;
}

} // namespace orvel
