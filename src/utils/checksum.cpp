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

QCoro::Task<std::optional<QString>> sha256OfFile(QString path) {
    return offThread([path = std::move(path)] { return sha256OfFileBlocking(path); });
}

std::optional<QString> sha256OfFileBlocking(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    try {
        Hasher hasher;
        readFileInChunks(path, [&hasher](QByteArrayView chunk) { hasher.add(chunk); });
        return hasher.hexDigest();
    } catch (const FileError&) {
        return std::nullopt;
    }
}

bool storedFileMatchesChecksum(const QString& path, const QString& checksum, qint64 expectedBytes) {
    return isSha256Hex(checksum) &&
           (expectedBytes <= 0 || QFileInfo(path).size() == expectedBytes) &&
           sha256OfFileBlocking(path) == checksum;
}

} // namespace orvel
