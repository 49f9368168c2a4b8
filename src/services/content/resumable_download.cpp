#include "services/content/resumable_download.h"

#include "models/formats/export_names.h"
#include "platform/disk/disk_full.h"
#include "platform/network/http_client.h"
#include "services/content/progress_throttle.h"
#include "services/resource_root/resource_storage_state.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logDownload, "orvel.content.download")

/// A file operation that the disk refused.
class FileSystemError : public std::runtime_error {
public:
    explicit FileSystemError(FileSystemFailure failure)
        : std::runtime_error(failure.message.toStdString()), _failure(std::move(failure)) {}

    [[nodiscard]] const FileSystemFailure& failure() const { return _failure; }

private:
    FileSystemFailure _failure;
};

/// A failure that Qt reports by the system's text alone, with the code of a full disk where the
/// text is that one's.
FileSystemFailure failureOf(const QString& message) {
    return {.osCode = diskFullErrorCode(message), .message = message};
}

[[noreturn]] void throwFileError(const QFileDevice& file, const QString& what) {
    throw FileSystemError(failureOf(what + u": "_s + file.errorString()));
}

void removeQuietly(const QString& path) {
    QFile::remove(path);
}

qint64 lengthOf(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

/// The checksum of a file, read as a stream. A file that cannot be read throws `FileError`: it
/// says nothing of the bytes, so the file is neither judged nor deleted.
QString sha256OfReadableFile(const QString& path) {
    Hasher hasher;
    readFileInChunks(path, [&hasher](QByteArrayView chunk) { hasher.add(chunk); });
    return hasher.hexDigest();
}

/// The partial file, written on workers one call after the other.
class PartFile {
public:
    explicit PartFile(const QString& path) : _file(path) {}

    void open(bool append) {
        // Unbuffered, so that every chunk reaches the system as it is written, and a write that
        // the disk refuses says why: one from Qt's buffer would report a short write as no error.
        const QIODevice::OpenMode mode =
            append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        if (!_file.open(mode | QIODevice::Unbuffered)) {
            throwFileError(_file, u"Cannot open the partial file"_s);
        }
    }

    void append(const QByteArray& bytes) {
        // A full disk may take part of a chunk without any error. The rest is offered again, so
        // that its refusal comes with the system's reason.
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 written = _file.write(bytes.constData() + done, bytes.size() - done);
            if (written <= 0) {
                throwFileError(_file, u"Cannot write the partial file"_s);
            }
            done += written;
        }
        if (!_file.flush()) {
            throwFileError(_file, u"Cannot write the partial file"_s);
        }
    }

    void close() {
        if (_file.isOpen()) {
            const bool flushed = _file.flush();
            _file.close();
            if (!flushed) {
                throwFileError(_file, u"Cannot flush the partial file"_s);
            }
        }
    }

    void closeQuietly() {
        if (_file.isOpen()) {
            _file.flush();
            _file.close();
        }
    }

private:
    QFile _file;
};

struct Verification {
    qint64 expectedSize;
    std::optional<QString> checksum;
    /// The expected size where it is known, else the bound of a download.
    qint64 maxBytes;
};

/// The partial file checked and renamed to the destination, on a worker.
ResumableDownloadResult verifyAndPromote(const QString& part, const QString& destination,
                                         const Verification& verification) {
    if (!QFileInfo(part).isFile()) {
        throw FileSystemError(
            {.osCode = std::nullopt, .message = u"The partial file is gone or is no file"_s});
    }
    if ((verification.expectedSize > 0 && lengthOf(part) != verification.expectedSize) ||
        lengthOf(part) > verification.maxBytes) {
        removeQuietly(part);
        return {.error = CatalogDownloadError::corrupt};
    }
    if (verification.checksum && sha256OfReadableFile(part) != verification.checksum) {
        removeQuietly(part);
        return {.error = CatalogDownloadError::corrupt};
    }
    // The bytes reach the disk before the name does, and the name replaces whatever lay there in
    // one step: a later call takes a destination as finished without reading it when nothing can
    // tell it from a whole one.
    moveFileDurably(part, destination);
    return {.path = destination};
}

/// Whether the destination is already the finished file. Deletes one that cannot be.
bool keepsFinishedDestination(const QString& destination, const Verification& verification) {
    const QFileInfo info(destination);
    if (!info.isFile()) {
        return false;
    }
    if (verification.expectedSize > 0 && info.size() != verification.expectedSize) {
        removeQuietly(destination);
        return false;
    }
    if (info.size() <= 0) {
        return false;
    }
    if (verification.checksum && sha256OfReadableFile(destination) != verification.checksum) {
        removeQuietly(destination);
        return false;
    }
    return true;
}

/// How far the partial file can be resumed from; drops one that could never be verified, and a
/// link in its place, through which the body would go into whatever file the link leads to.
qint64 resumableOffset(const QString& part, const Verification& verification) {
    if (const QFileInfo info(part); info.isSymbolicLink() || info.isJunction()) {
        removeQuietly(part);
        return 0;
    }
    qint64 offset = lengthOf(part);
    const bool verifiable = verification.expectedSize > 0 || verification.checksum;
    if ((offset > 0 && !verifiable) || offset > verification.maxBytes) {
        removeQuietly(part);
        offset = 0;
    }
    return offset;
}

bool partIsComplete(const QString& part, const Verification& verification) {
    if (!QFileInfo(part).isFile()) {
        return false;
    }
    return verification.expectedSize > 0 ? lengthOf(part) == verification.expectedSize
                                         : verification.checksum.has_value();
}

/// Makes the destination's folder, and says whether the destination is already the finished
/// file.
bool prepareDestination(const QString& destination, const Verification& verification) {
    if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
        throw FileSystemError(
            {.osCode = std::nullopt, .message = u"Cannot make the download folder"_s});
    }
    return keepsFinishedDestination(destination, verification);
}

/// What one download fetches, and where it puts it.
struct Transfer {
    QString url;
    std::chrono::milliseconds idleTimeout;
    QString destination;
    QString part;
    Verification verification;
    QPointer<const ResourceStorageState> storage;
};

/// Whether the emergency wipe has begun, after which the download makes nothing more.
bool wipeBegan(const Transfer& transfer) {
    return transfer.storage && transfer.storage->wipeStarted();
}

/// Ends the transfer as the wipe begins: a body read on, even for a moment, would go into a file
/// that the wipe has already taken.
QMetaObject::Connection cancelOnWipe(const Transfer& transfer, HttpResponse& response) {
    if (!transfer.storage) {
        return {};
    }
    return QObject::connect(transfer.storage.get(), &ResourceStorageState::wipeStarting,
                            transfer.storage.get(), [&response] { response.cancel(); });
}

/// What the requests for the rest of the partial file came to.
enum class Fetched {
    /// The body went into the partial file.
    streamed,
    /// The server had nothing left to send, and the partial file is whole.
    alreadyWhole,
    failed,
};

HttpRequest requestFrom(const Transfer& transfer, qint64 offset) {
    HttpRequest request{.url = QUrl(transfer.url), .idleTimeout = transfer.idleTimeout};
    // Byte offsets count the file as stored, so nothing may be decoded on the way.
    request.headers.append({QByteArray("Accept-Encoding"), QByteArray("identity")});
    if (offset > 0) {
        request.headers.append({QByteArray("Range"), "bytes=" + QByteArray::number(offset) + '-'});
    }
    return request;
}

/// The first byte of the file that a "Content-Range" header says the body starts at; none when
/// the header is missing or says nothing that can be read. The unit's name is read whatever its
/// case, as servers write it either way.
std::optional<qint64> contentRangeStart(const QByteArray& header) {
    constexpr QByteArrayView unit = "bytes";
    const QByteArray value = header.trimmed();
    if (value.size() <= unit.size() ||
        QByteArrayView(value).first(unit.size()).compare(unit, Qt::CaseInsensitive) != 0 ||
        !QChar::isSpace(uchar(value.at(unit.size())))) {
        return std::nullopt;
    }
    const QByteArray range = value.sliced(unit.size()).trimmed();
    const qsizetype dash = range.indexOf('-');
    bool parsed = false;
    const qint64 first = dash > 0 ? range.first(dash).trimmed().toLongLong(&parsed) : -1;
    return parsed && first >= 0 ? std::make_optional(first) : std::nullopt;
}

/// The total that progress counts towards: the expected size, else what the answer announces
/// beyond `offset`, else -1.
qint64 progressTotal(qint64 expectedSize, const HttpResponse& response, qint64 offset) {
    const std::optional<qint64> length = response.contentLength();
    return expectedSize > 0 ? expectedSize : length && *length >= 1 ? *length + offset : -1;
}

/// Appends the body to the partial file, or writes it anew. Whatever happens, what arrived stays
/// in the partial file for the next attempt. A body that runs past `maxBytes` is no longer read:
/// it is not the file, and it must not fill the disk.
QCoro::Task<> streamIntoPart(HttpResponse& response, QString part, bool append, qint64 offset,
                             qint64 total, qint64 maxBytes, ProgressThrottle& progress) {
    const auto file = std::shared_ptr<PartFile>(new PartFile(part), [](PartFile* open) {
        open->closeQuietly();
        delete open;
    });
    co_await offThread([file, append] { file->open(append); });
    progress(offset, total);
    while (const auto chunk = co_await response.readChunk()) {
        co_await offThread([file, bytes = *chunk] { file->append(bytes); });
        offset += chunk->size();
        progress(offset, total);
        if (offset > maxBytes) {
            break;
        }
    }
    co_await offThread([file] { file->close(); });
    progress.finish();
}

/// Asks for the partial file's rest from `offset` on. A server that finds nothing left to send
/// for a partial file that is not whole, or that sends a range that does not continue it, is
/// asked once more, for the whole file: it would answer every resume alike.
QCoro::Task<Fetched> fetchPart(HttpClient& http, Transfer transfer, qint64 offset,
                               ProgressThrottle& progress) {
    for (bool retried = false;; retried = true) {
        if (wipeBegan(transfer)) {
            co_return Fetched::failed;
        }
        // Watched from the start: a server that keeps its headers back would otherwise hold the
        // download open through the wipe, for as long as the idle limit allows.
        const std::unique_ptr<HttpResponse> response = http.start(requestFrom(transfer, offset));
        const auto unwatch =
            qScopeGuard([wipe = cancelOnWipe(transfer, *response)] { QObject::disconnect(wipe); });
        co_await response->awaitHeaders();
        const int status = response->status();
        if (status == 416) {
            co_await response->drain();
            if (co_await offThread(
                    [transfer] { return partIsComplete(transfer.part, transfer.verification); })) {
                co_return Fetched::alreadyWhole;
            }
            if (retried || offset < 1) {
                co_return Fetched::failed;
            }
            co_await offThread([part = transfer.part] { removeQuietly(part); });
            offset = 0;
            continue;
        }
        if (status != 200 && status != 206) {
            co_await response->drain();
            qCInfo(logDownload) << "The server answered" << status;
            co_return Fetched::failed;
        }
        // A partial answer is appended only where its range says it continues the partial file:
        // one from the start is the whole file, and one from elsewhere fits nowhere. The partial
        // file stays until a body comes to replace it.
        qint64 from = status == 206 ? offset : 0;
        if (const auto first = contentRangeStart(response->header("Content-Range"));
            status == 206 && first && *first != offset) {
            if (*first != 0) {
                co_await response->drain();
                qCInfo(logDownload) << "The server sent a range that was not asked for:" << *first;
                if (retried || offset < 1) {
                    co_return Fetched::failed;
                }
                offset = 0;
                continue;
            }
            from = 0;
        }
        co_await streamIntoPart(*response, transfer.part, from > 0, from,
                                progressTotal(transfer.verification.expectedSize, *response, from),
                                transfer.verification.maxBytes, progress);
        co_return Fetched::streamed;
    }
}

QCoro::Task<ResumableDownloadResult> download(HttpClient& http, ResumableDownload job) {
    const Transfer transfer{
        .url = job.url,
        .idleTimeout = job.idleTimeout,
        .destination = job.destination,
        .part = job.destination + partialDownloadSuffix.toString(),
        .verification = {.expectedSize = job.expectedSize,
                         .checksum = parseSha256Hex(job.checksum),
                         .maxBytes = job.expectedSize > 0 ? job.expectedSize : job.maxBytes},
        .storage = job.storage};
    const Verification& verification = transfer.verification;
    ProgressThrottle progress(job.onProgress);
    if (wipeBegan(transfer)) {
        co_return ResumableDownloadResult{.error = CatalogDownloadError::network};
    }

    if (co_await offThread([transfer] {
            return prepareDestination(transfer.destination, transfer.verification);
        })) {
        progress(1, 1);
        co_return ResumableDownloadResult{.path = transfer.destination};
    }
    const qint64 offset = co_await offThread(
        [transfer] { return resumableOffset(transfer.part, transfer.verification); });
    if (verification.expectedSize <= 0 || offset != verification.expectedSize) {
        const Fetched fetched = co_await fetchPart(http, transfer, offset, progress);
        if (fetched == Fetched::failed) {
            co_return ResumableDownloadResult{.error = CatalogDownloadError::network};
        }
        if (fetched == Fetched::alreadyWhole) {
            progress(1, 1);
        }
    } else {
        progress(1, 1);
    }
    if (wipeBegan(transfer)) {
        co_return ResumableDownloadResult{.error = CatalogDownloadError::network};
    }
    co_return co_await offThread([transfer] {
        return verifyAndPromote(transfer.part, transfer.destination, transfer.verification);
    });
}

QCoro::Task<ResumableDownloadResult> attempt(HttpClient& http, ResumableDownload job) {
    try {
        co_return co_await download(http, std::move(job));
    } catch (const FileSystemError& error) {
        co_return ResumableDownloadResult{.error = classifyFileSystemException(error.failure())};
    } catch (const FileError& error) {
        co_return ResumableDownloadResult{
            .error = classifyFileSystemException(failureOf(QString::fromUtf8(error.what())))};
    } catch (const HttpError& error) {
        qCInfo(logDownload) << "The transfer failed:" << error.what();
        co_return ResumableDownloadResult{.error = CatalogDownloadError::network};
    } catch (const TimeoutError&) {
        co_return ResumableDownloadResult{.error = CatalogDownloadError::network};
    } catch (const std::exception& error) {
        qCWarning(logDownload) << "The download failed:" << error.what();
        co_return ResumableDownloadResult{.error = CatalogDownloadError::unknown};
    }
}

} // namespace

QCoro::Task<ResumableDownloadResult> downloadResumableFile(HttpClient& http,
                                                           ResumableDownload job) {
    const QPointer<const ResourceStorageState> storage = job.storage;
    const QString destination = job.destination;
    ResumableDownloadResult result = co_await attempt(http, std::move(job));
    if (storage && storage->wipeStarted()) {
        // What it wrote before it stopped, where the wipe could not take it while it was open.
        co_await offThread([destination] {
            removeQuietly(destination + partialDownloadSuffix.toString());
            removeQuietly(destination);
        });
        co_return ResumableDownloadResult{.error = CatalogDownloadError::network};
    }
    co_return result;
}

CatalogDownloadError classifyFileSystemException(const FileSystemFailure& failure) {
    constexpr int noSpaceLeft = 28;
    constexpr int handleDiskFull = 39;
    constexpr int diskFull = 112;
    if (failure.osCode == noSpaceLeft || failure.osCode == handleDiskFull ||
        failure.osCode == diskFull) {
        return CatalogDownloadError::diskFull;
    }
    const QString message = failure.message.toLower();
    for (const QStringView words : {u"no space", u"disk full", u"out of disk"}) {
        if (message.contains(words)) {
            return CatalogDownloadError::diskFull;
        }
    }
    return CatalogDownloadError::unknown;
}

std::optional<QString> parseSha256Hex(QStringView text) {
    QString digest = text.toString().toLower();
    if (digest.startsWith(u"sha256:")) {
        digest.remove(0, 7);
    }
    const bool hex = std::all_of(digest.cbegin(), digest.cend(), [](QChar character) {
        return (character >= u'0' && character <= u'9') || (character >= u'a' && character <= u'f');
    });
    return digest.size() == 64 && hex ? std::make_optional(digest) : std::nullopt;
}

QString audioPackDestFileName(const QString& entryId, const QString& packUrl) {
    return u"audiopack-"_s + sanitizeFilenameSegment(entryId) + u'-' +
           sha256Hex(QStringView(packUrl)).first(16) + u".orvel"_s;
}

} // namespace orvel
