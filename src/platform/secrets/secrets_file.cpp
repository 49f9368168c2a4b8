#include "platform/secrets/secrets_file.h"

#include "utils/base64.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/crypto/secure_random.h"
#include "utils/files.h"
#include "utils/json_codec.h"
#include "utils/literals.h"

#include <QFileInfo>

#include <filesystem>

namespace orvel {
namespace {

constexpr QByteArrayView signature = "ORVS\x01";
constexpr int keyIdBytes = 16;
constexpr qsizetype headerBytes = signature.size() + 1 + keyIdBytes;

std::filesystem::path nativePath(const QString& path) {
    return QFileInfo(path).filesystemFilePath();
}

/// The store lies in the profile's folder. Where that is away, nothing can be told of the file, and
/// a write must not make the folder again: the real one, with the real secrets, may come back.
void requireFolderOf(const QString& path) {
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        throw SecureStoreException("The secure store's folder is missing");
    }
}

void writeInPlace(const QString& path, const QByteArray& bytes) {
    requireFolderOf(path);
    writeFileDurably(path, bytes, {.ownerOnly = true});
}

} // namespace

SecretsKeyPlace SecretsKeyPlace::fresh(Home home) {
    return {home, secureRandomBytes(keyIdBytes)};
}

QString SecretsKeyPlace::keychainName() const {
    return u"secure-store-"_s + encodeHex(id);
}

SecureStore::Entries SecretsFile::Sealed::open(const QByteArray& key) const {
    // The parser's own message would quote the secrets.
    const auto json = tryParseJson(aesGcmOpen(key, bytes));
    auto entries = json ? tryDecodeJson<SecureStore::Entries>(*json) : std::nullopt;
    if (!entries) {
        throw SecureStoreException("The secure store's entries are damaged");
    }
    return std::move(*entries);
}

std::optional<SecretsFile::Sealed> SecretsFile::read() const {
    requireFolderOf(_path);
    // Unlike QFile::exists, this throws when the system cannot tell.
    if (!std::filesystem::exists(std::filesystem::symlink_status(nativePath(_path)))) {
        return std::nullopt;
    }
    const QByteArray bytes = readFile(_path);
    if (bytes.size() < headerBytes || !bytes.startsWith(signature)) {
        throw SecureStoreException("The secure store's file is damaged");
    }
    const SecretsKeyPlace keyPlace{static_cast<SecretsKeyPlace::Home>(bytes[signature.size()]),
                                   bytes.mid(signature.size() + 1, keyIdBytes)};
    return Sealed{keyPlace, bytes.mid(headerBytes)};
}

void SecretsFile::write(const SecretsKeyPlace& keyPlace, const QByteArray& key,
                        const SecureStore::Entries& entries) const {
    const QByteArray bytes = signature.toByteArray() + static_cast<char>(keyPlace.home) +
                             keyPlace.id + aesGcmSeal(key, toJsonBytes(encodeJson(entries)));
    writeInPlace(_path, bytes);
}

void SecretsFile::writeKey(const QByteArray& key) const {
    writeInPlace(keyFilePath(), key);
}

void SecretsFile::remove() const {
    requireFolderOf(_path);
    std::filesystem::remove(nativePath(_path));
    std::filesystem::remove(nativePath(keyFilePath()));
}

QString SecretsFile::keyFilePath() const {
    return _path + u".key"_s;
}

} // namespace orvel
