#include "utils/files.h"

#include "platform/disk/disk_sync.h"
#include "utils/literals.h"
#include "utils/pattern.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <filesystem>

namespace orvel {
namespace {

constexpr qsizetype chunkBytes = 256 * 1024;

/// A full disk can end a large write early without any error, and the file would keep the stump.
template <typename File>
class CheckedFile final : public File {
public:
    using File::File;

    [[nodiscard]] bool isComplete() const { return _isComplete; }

protected:
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 written = File::writeData(data, size);
        if (written != size) {
            _isComplete = false;
            this->setErrorString(u"The disk did not take all the data"_s);
        }
        return written;
    }

private:
    bool _isComplete = true;
};

using ReplacementFile = CheckedFile<QSaveFile>;

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

void check(bool succeeded, const QFileDevice& file) {
    if (!succeeded) {
        throw FileError(file.fileName(), file.errorString());
    }
}

void syncContent(QFileDevice& file) {
    // QSaveFile ignores the failure of its own sync.
    check(file.error() == QFileDevice::NoError && file.flush(), file);
    if (!syncFileHandle(file.handle())) {
        throw FileError(file.fileName(), qt_error_string());
    }
}

void copyContent(const QString& from, const QString& to, QIODevice& file) {
    readFileInChunks(from, [&](QByteArrayView chunk) {
        if (file.write(chunk.data(), chunk.size()) != chunk.size()) {
            throw FileError(to, file.errorString());
        }
    });
}

} // namespace

FileError::FileError(const QString& path, const QString& reason)
    : std::runtime_error(u"%1: %2"_s.arg(path, reason).toStdString()) {}

QByteArray readFile(const QString& path, qint64 maxBytes) {
    QByteArray bytes;
    readFileInChunks(path, [&](QByteArrayView chunk) {
        if (chunk.size() > maxBytes - bytes.size()) {
            throw FileError(path, u"The file is larger than %1 bytes"_s.arg(maxBytes));
        }
        bytes.append(chunk);
    });
    return bytes;
}

std::optional<QByteArray> tryReadFile(const QString& path, qint64 maxBytes) {
    try {
        return readFile(path, maxBytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

void readFileInChunks(const QString& path, const std::function<void(QByteArrayView)>& consume) {
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        throw FileError(path, u"Not a plain file"_s);
    }
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), file);
    QByteArray buffer(chunkBytes, Qt::Uninitialized);
    while (const qint64 count = file.read(buffer.data(), buffer.size())) {
        check(count > 0, file);
        consume(QByteArrayView(buffer).first(count));
    }
}

void writeFileDurably(const QString& path, QByteArrayView bytes, WriteOptions options) {
    writeFileDurably(
        path, [bytes](QIODevice& file) { file.write(bytes.data(), bytes.size()); }, options);
}

void writeFileDurably(const QString& path, const std::function<void(QIODevice&)>& write,
                      WriteOptions options) {
    ensureFolder(folderOf(path));
    ReplacementFile file(path);
    check(file.open(QIODevice::WriteOnly), file);
    if (options.ownerOnly) {
        check(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner), file);
    }
    write(file);
    check(file.isComplete(), file);
    syncContent(file);
    check(file.commit(), file);
    if (options.syncName) {
        syncFolder(folderOf(path));
    }
}

void writeFileUnsynced(const QString& path, const std::function<void(QIODevice&)>& write) {
    if (const QString folder = folderOf(path);
        !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        throw FileError(folder, u"The folder could not be made"_s);
    }
    CheckedFile<QFile> file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), file);
    write(file);
    check(file.isComplete() && file.error() == QFileDevice::NoError && file.flush(), file);
    file.close();
    check(file.error() == QFileDevice::NoError, file);
}

void syncTreeDurably(const QString& folder) {
    // One sync of the volume costs what one file's does; syncing each file waits for each.
    if (syncVolumeOf(folder)) {
        return;
    }
    QDirIterator files(folder,
                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                           QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (files.fileInfo().isDir()) {
            syncFolder(path);
        } else {
            QFile file(path);
            // Windows syncs only what is open for writing.
            check(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly), file);
            syncContent(file);
        }
    }
    syncFolder(folder);
    syncFolder(folderOf(folder));
}

void copyFileDurably(const QString& from, const QString& to) {
    writeFileDurably(to, [&](QIODevice& file) { copyContent(from, to, file); });
}

void copyFileUnsynced(const QString& from, const QString& to) {
    writeFileUnsynced(to, [&](QIODevice& file) { copyContent(from, to, file); });
}

void moveFileDurably(const QString& from, const QString& to) {
    ensureFolder(folderOf(to));
    syncFile(from);
    // QFile::rename refuses to replace a file, and deleting that first would leave a gap.
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error == std::errc::cross_device_link) {
        copyFileDurably(from, to);
        QFile::remove(from);
    } else if (error) {
        throw FileError(to, QString::fromStdString(error.message()));
    }
    syncFolder(folderOf(to));
}

bool isDurableWriteTemporary(const QString& name) {
    // The sibling's own name, a dot and the six letters that the write picked.
    static const Pattern form(uR"(^[^.].*\.[^.]+\.[A-Za-z]{6}$)");
    return form.hasMatch(name);
}

void renameDurably(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error) {
        throw FileError(to, QString::fromStdString(error.message()));
    }
    syncFolder(folderOf(to));
}

bool moveDurablyUnlessTaken(const QString& from, const QString& to) {
    // A second name is made in one step or not at all, so a name that another thread takes
    // meanwhile is never written over.
    std::error_code error;
    std::filesystem::create_hard_link(from.toStdU16String(), to.toStdU16String(), error);
    if (error == std::errc::file_exists) {
        return false;
    }
    if (error == std::errc::operation_not_permitted ||
        error == std::errc::operation_not_supported || error == std::errc::function_not_supported) {
        return renameDurablyUnlessTaken(from, to);
    }
    if (error) {
        throw FileError(to, QString::fromStdString(error.message()));
    }
    // The new name is made durable first: an end in between leaves a working copy to sweep.
    syncFolder(folderOf(to));
    QFile::remove(from);
    return true;
}

bool renameDurablyUnlessTaken(const QString& from, const QString& to) {
    // Qt's rename looks first and then renames or copies over whatever came meanwhile, following a
    // link there. A file made only where nothing is, not even a link, claims the name in one
    // step; the rename then replaces nothing but that claim.
    QFile claim(to);
    if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        std::error_code error;
        const auto taken = std::filesystem::symlink_status(to.toStdU16String(), error).type();
        if (!error && taken != std::filesystem::file_type::not_found) {
            return false;
        }
        throw FileError(to, claim.errorString());
    }
    claim.close();
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error) {
        QFile::remove(to);
        throw FileError(to, QString::fromStdString(error.message()));
    }
    syncFolder(folderOf(to));
    return true;
}

void syncFile(const QString& path) {
    QFile file(path);
    // Windows syncs only what is open for writing.
    check(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
              file.open(QIODevice::ReadOnly),
          file);
    syncContent(file);
    syncFolder(folderOf(path));
}

std::optional<qint64> volumeFreeBytes(const QString& path) {
    const QStorageInfo volume(path);
    return volume.isValid() && volume.isReady() ? std::optional(volume.bytesAvailable())
                                                : std::nullopt;
}

void ensureFolder(const QString& path) {
    if (QFileInfo(path).isDir()) {
        return;
    }
    if (path.isEmpty()) {
        throw FileError(path, u"The folder could not be made"_s);
    }
    // Each folder made is a new name in its parent, and a name that never reached the disk takes
    // everything below it along.
    QStringList made;
    for (QString folder = QFileInfo(path).absoluteFilePath(); !QFileInfo(folder).isDir();) {
        made.prepend(folder);
        const QString parent = folderOf(folder);
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    if (!QDir().mkpath(path)) {
        throw FileError(path, u"The folder could not be made"_s);
    }
    for (const QString& folder : std::as_const(made)) {
        syncFolder(folderOf(folder));
    }
}

} // namespace orvel
