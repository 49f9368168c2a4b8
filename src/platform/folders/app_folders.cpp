#include "platform/folders/app_folders.h"

#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace orvel {
namespace {

/// Hexadecimal digits of the profile's path in the name of its temporary folder.
constexpr qsizetype profileDigestLength = 16;

[[noreturn]] void fail(const QString& path, const char* reason) {
    throw FolderException("The folder " + path.toStdString() + ' ' + reason);
}

enum class Parents { make, mustBeThere };

/// Makes `path` for its owner alone, and its missing parents in the usual way unless they must be
/// there already.
void makePrivateFolder(const QString& path, Parents parents = Parents::make) {
    const QFileInfo folder(path);
    if (path.isEmpty() || folder.isRelative()) {
        fail(path, "has no absolute path");
    }
    if (!folder.exists()) {
        if (parents == Parents::make) {
            QDir().mkpath(folder.path());
        }
        ::mkdir(QFile::encodeName(path).constData(), S_IRWXU);
    }
    if (!QFileInfo(path).isDir()) {
        fail(path, "cannot be made");
    }
}

/// In a folder that all users share, someone else may have taken the name first.
void claimSharedName(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status{};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        fail(path, "is a link");
    }
    if (status.st_uid != ::geteuid()) {
        fail(path, "belongs to another user");
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0) {
        fail(path, "cannot be made private");
    }
}

/// What tells one folder from another that takes its path.
struct FolderIdentity {
    dev_t device{};
    ino_t inode{};

    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> identityOf(const QString& path) {
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return FolderIdentity{.device = status.st_dev, .inode = status.st_ino};
}

} // namespace

/// Shared by the copies, which may look from several threads at once.
struct AppFolders::ProfilePlace {
    std::mutex mutex;
    std::optional<FolderIdentity> found;
};

AppFolders::AppFolders(Locations locations)
    : _locations(std::move(locations)),
      // A digest, not qHash, which is seeded: the next start must find the same folder.
      _temporaryName(
          sha256Hex(QStringView(QDir::cleanPath(QFileInfo(_locations.profile).absoluteFilePath())))
              .first(profileDigestLength)),
      _place(std::make_shared<ProfilePlace>()) {}

AppFolders AppFolders::ofCurrentUser() {
    using Paths = QStandardPaths;
    return AppFolders({
        .profile = QDir(Paths::writableLocation(Paths::GenericDataLocation)).filePath(u"orvel"_s),
        .systemTemporary = QDir::tempPath(),
        .documents = Paths::writableLocation(Paths::DocumentsLocation),
        .downloads = Paths::writableLocation(Paths::DownloadLocation),
    });
}

QString AppFolders::orvelApplicationSupportDirectory() const {
    const QString path = QDir(profileDirectory()).filePath(u"files"_s);
    // The profile may go away between its check and this: it is never made again here.
    makePrivateFolder(path, Parents::mustBeThere);
    return path;
}

std::optional<QString> AppFolders::applicationSupportPathOrNull() const {
    try {
        return orvelApplicationSupportDirectory();
    } catch (const FolderException&) {
        return std::nullopt;
    }
}

QString AppFolders::orvelTempDirectory() const {
    const QString shared = QDir(_locations.systemTemporary).filePath(u"orvel_studio"_s);
    makePrivateFolder(shared);
    claimSharedName(shared);
    // Profiles of one user may run side by side, and each sweeps its temporary folder: in a
    // shared one, a sweep would take the files that another is still delivering.
    const QString path = QDir(shared).filePath(u"profile-"_s + _temporaryName);
    makePrivateFolder(path);
    claimSharedName(path);
    return path;
}

std::optional<QString> AppFolders::downloadsDirectory() const {
    return _locations.downloads.isEmpty() ? std::nullopt : std::optional(_locations.downloads);
}

QString AppFolders::profileDirectory() const {
    const QString& path = _locations.profile;
    const std::scoped_lock lock(_place->mutex);
    if (!_place->found) {
        makePrivateFolder(path);
        _place->found = identityOf(path);
        if (!_place->found) {
            fail(path, "cannot be opened");
        }
    } else if (identityOf(path) != _place->found) {
        // A folder made again here would take in what belongs in the one that went away.
        fail(path, "is no longer where it was opened");
    }
    return path;
}

QString AppFolders::preferencesPath() const {
    return QDir(profileDirectory()).filePath(u"preferences.sqlite"_s);
}

QString AppFolders::secretsPath() const {
    return QDir(profileDirectory()).filePath(u"secrets.bin"_s);
}

} // namespace orvel
