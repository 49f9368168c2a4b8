#include "platform/folders/folder_handle.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {
namespace {

/// A file is read in steps of at least this many bytes beyond what it claims to hold.
constexpr qint64 readStep = 4096;
/// Room for the entries that one call of the listing hands over: a few hundred usual names.
constexpr size_t listingBytes = 16 * 1024;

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
FolderHandle::Entry::Kind kindOf(int folder, const char* name, unsigned char type) {
    using Kind = FolderHandle::Entry::Kind;
    switch (type) {
    case DT_LNK:
        return Kind::link;
    case DT_DIR:
        return Kind::folder;
    case DT_REG:
        return Kind::file;
    case DT_UNKNOWN: {
        struct stat status{};
        return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? kindOf(status.st_mode)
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
    : _descriptor(std::exchange(other._descriptor, -1)), _listed(other._listed) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
        _descriptor = std::exchange(other._descriptor, -1);
        _listed = other._listed;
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

std::optional<std::vector<FolderHandle::Entry>> FolderHandle::entries() {
    std::vector<Entry> found;
    const bool complete = visitEntries([&found](const Entry& entry) {
        found.push_back(entry);
        return true;
    });
    return complete ? std::optional(std::move(found)) : std::nullopt;
}

bool FolderHandle::visitEntries(const std::function<bool(const Entry&)>& visit) {
    // The descriptor itself is listed, which spares opening the folder again for each listing.
    if (std::exchange(_listed, true) && ::lseek(_descriptor, 0, SEEK_SET) != 0) {
        return false;
    }
    alignas(dirent64) std::array<char, listingBytes> buffer;
    while (true) {
        const ssize_t count = ::getdents64(_descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A folder removed while it is open lists as empty, as the C library's listing has it.
        if (count == 0 || (count < 0 && errno == ENOENT)) {
            return true;
        }
        if (count < 0) {
            return false;
        }
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            if (!visit({.name = QFile::decodeName(entry->d_name),
                        .kind = kindOf(_descriptor, entry->d_name, entry->d_type)})) {
                return true;
            }
        }
    }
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
