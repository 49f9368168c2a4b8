#include "utils/checksum.h"

#include "utils/async.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/hash.h"

#include <QFileInfo>

namespace orvel {

bool isSha256Hex(QStringView text) {
    return text.size() == 64 && decodeHex(text).has_value();
}

namespace {

std::optional<QByteArray> sha256DigestOfFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    try {
        Hasher hasher;
        readFileInChunks(path, [&hasher](QByteArrayView chunk) { hasher.add(chunk); });
        return hasher.digest();
    } catch (const FileError&) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<QString>> sha256OfFile(QString path) {
    // Spelled out on the caller's thread: checksums are often kept for long, and each one made on
    // a worker would pin memory that the worker's allocator could otherwise give back. A file of
    // hundreds of megabytes takes seconds to read, beside the pool that painting waits for.
    const auto digest = co_await offThreadInBackground(
        [path = std::move(path)] { return sha256DigestOfFile(path); });
    co_return digest ? std::optional(encodeHex(*digest)) : std::nullopt;
}

std::optional<QString> sha256OfFileBlocking(const QString& path) {
    const auto digest = sha256DigestOfFile(path);
    return digest ? std::optional(encodeHex(*digest)) : std::nullopt;
}

bool storedFileMatchesChecksum(const QString& path, const QString& checksum, qint64 expectedBytes) {
    return isSha256Hex(checksum) &&
           (expectedBytes <= 0 || QFileInfo(path).size() == expectedBytes) &&
           sha256OfFileBlocking(path) == checksum;
}

} // namespace orvel
