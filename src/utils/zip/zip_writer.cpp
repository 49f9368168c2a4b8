/*
 * Builds ZIP archives with libzip, into a file or in memory. Adding an entry registers a source
 * with the open archive; contents are read, compressed and written when the archive is closed, so
 * what a source points to has to live until then. The file writer works under a temporary name in
 * the target's folder, and `finish` closes the archive and then moves it to its real path. A
 * writer dropped before that discards its archive.
 */
#include "utils/zip/zip_writer.h"

#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <zip.h>

namespace orvel {
namespace {

/// The library's default is its slowest level, which gains little.
constexpr zip_uint32_t deflateLevel = 6;
/// The smallest step of progress that is reported.
constexpr double progressPrecision = 0.001;

/// The end record alone. The library writes no archive that has no entries.
QByteArray emptyArchive() {
    // Four signature bytes and 18 zeros make the 22 bytes of an end record, so its counts, offset
    // and comment length all read as zero.
    return "PK\x05\x06"_ba.leftJustified(22, '\0');
}

} // namespace

// The random name lies beside the target, so the last move stays within one folder. `_archive` is
// the last member and so the first destroyed: it is discarded while the buffers in `_contents`
// that it points into still exist.
ZipWriter::ZipWriter(const QString& path, ZipCompression compression)
    : _path(path),
      _unfinishedPath(QFileInfo(path).dir().filePath(newUuid() + u".part"_s)),
      _compression(compression),
      _archive(nullptr, zip_discard) {
    ensureFolder(QFileInfo(path).absolutePath());
    _archive.reset(zip_open(_unfinishedPath.toUtf8().constData(), ZIP_CREATE | ZIP_EXCL, nullptr));
    if (!_archive) {
        throw FileError(path, u"The archive could not be created"_s);
    }
}

void ZipWriter::addBytes(const QString& name, const QByteArray& bytes) {
    // The final 0 tells libzip neither to copy nor to free the buffer, so the list holds the bytes
    // until the archive closes. Growth of the list moves the array objects, not the heap data they
    // point to.
    const QByteArray& kept = _contents.emplaceBack(bytes);
    add(name, zip_source_buffer(_archive.get(), kept.constData(), zip_uint64_t(kept.size()), 0));
}

void ZipWriter::addFile(const QString& name, const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw FileError(path, u"There is no such file"_s);
    }
    // From offset 0, with -1 for everything up to the end of the file.
    add(name, zip_source_file(_archive.get(), path.toUtf8().constData(), 0, -1));
}

// Takes over `source`, which may be null when its creation failed. Without an overwrite flag,
// libzip refuses a name that is already there, which ends in `ZipError`.
void ZipWriter::add(const QString& name, zip_source* source) {
    const zip_int64_t index =
        source ? zip_file_add(_archive.get(), replaceLoneSurrogates(name).toUtf8().constData(),
                              source, ZIP_FL_ENC_UTF_8)
               : -1;
    if (index < 0) {
        // The archive owns a source only once it has been added; until then it is freed here, and
        // null is accepted.
        zip_source_free(source);
        throw ZipError(zip_strerror(_archive.get()));
    }
    const bool deflates = _compression == ZipCompression::deflate;
    if (zip_set_file_compression(_archive.get(), zip_uint64_t(index),
                                 deflates ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflates ? deflateLevel : 0) != 0) {
        // The source belongs to the archive by now, so freeing it here would free it twice.
        throw ZipError(zip_strerror(_archive.get()));
    }
}

// Meant for the time before `finish`, which gives up the archive after writing it.
qsizetype ZipWriter::entryCount() const {
    return qsizetype(zip_get_num_entries(_archive.get(), 0));
}

// An empty writer skips libzip, and with it the progress and cancel callbacks. Otherwise the
// callbacks must be registered before the close, which does the work.
void ZipWriter::finish() {
    if (zip_get_num_entries(_archive.get(), 0) == 0) {
        writeFileDurably(_path, emptyArchive());
        return;
    }
    // Runs on failure and success alike; after the move nothing is left under this name to remove.
    const auto removeUnfinished = qScopeGuard([this] { QFile::remove(_unfinishedPath); });
    if (_observeProgress) {
        // libzip takes a plain function and a state pointer, so the lambda captures nothing and
        // gets the member's address.
        zip_register_progress_callback_with_state(
            _archive.get(), progressPrecision,
            [](zip_t*, double done, void* observe) {
                (*static_cast<std::function<void(double)>*>(observe))(done);
            },
            nullptr, &_observeProgress);
    }
    if (_cancelled) {
        zip_register_cancel_callback_with_state(
            _archive.get(),
            [](zip_t*, void* cancelled) {
                // Anything but 0 makes the close fail, which then throws below.
                return (*static_cast<std::function<bool()>*>(cancelled))() ? 1 : 0;
            },
            nullptr, &_cancelled);
    }
    // A failed close leaves the archive allocated: its message can still be read, and the
    // destructor discards it.
    if (zip_close(_archive.get()) != 0) {
        throw ZipError(zip_strerror(_archive.get()));
    }
    // A successful close has freed it.
    std::ignore = _archive.release();
    // Last, so that the target path receives a closed archive and an earlier failure leaves it
    // untouched.
    moveFileDurably(_unfinishedPath, _path);
}

// Entries are read in place during the close, without a copy, so `entries` must stay unchanged
// throughout the call.
QByteArray buildZipInMemory(const QList<std::pair<QString, QByteArray>>& entries) {
    if (entries.isEmpty()) {
        return emptyArchive();
    }
    zip_error_t error;
    zip_error_init(&error);
    const auto freeError = qScopeGuard([&error] { zip_error_fini(&error); });
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        throw ZipError(zip_error_strerror(&error));
    }
    // The archive frees its source on close; the written bytes are read from it after that.
    zip_source_keep(buffer);
    // Gives back the extra reference taken above. Being declared before `archive`, it runs after
    // the archive is gone.
    const auto freeBuffer = qScopeGuard([buffer] { zip_source_free(buffer); });
    // With truncation the buffer counts as a new archive and is not parsed as an existing one.
    std::unique_ptr<zip, void (*)(zip*)> archive(zip_open_from_source(buffer, ZIP_TRUNCATE, &error),
                                                 zip_discard);
    if (!archive) {
        throw ZipError(zip_error_strerror(&error));
    }
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), replaceLoneSurrogates(name).toUtf8().constData(),
                                  source, ZIP_FL_ENC_UTF_8)
                   : -1;
        if (index < 0) {
            zip_source_free(source);
            throw ZipError(zip_strerror(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE,
                                     deflateLevel) != 0) {
            throw ZipError(zip_strerror(archive.get()));
        }
    }
    if (zip_close(archive.get()) != 0) {
        throw ZipError(zip_strerror(archive.get()));
    }
    std::ignore = archive.release();

    // The end position gives the size to allocate; the buffer is then rewound and read in one go.
    if (zip_source_open(buffer) != 0 || zip_source_seek(buffer, 0, SEEK_END) != 0) {
        throw ZipError(zip_error_strerror(zip_source_error(buffer)));
    }
    const zip_int64_t size = zip_source_tell(buffer);
    // A failed tell gives -1: the array is then empty, and the check of `size` below stops before
    // any read.
    QByteArray bytes(qsizetype(std::max<zip_int64_t>(size, 0)), Qt::Uninitialized);
    const bool read = size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0 &&
                      zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) == size;
    // Closed before the result is judged, so a short read closes it too.
    zip_source_close(buffer);
    if (!read) {
        throw ZipError("The archive could not be read back from memory");
    }
    return bytes;
}

} // namespace orvel
