/*
 * Seals text into a payload and opens it again, with AES-GCM under a key hashed from the
 * `ORVEL_ASSET_KEY_` settings. A payload is one version byte followed by what `aesGcmSeal`
 * returns, and both directions share the key from `secretKey`.
 */
#include "providers/packaged_data/sensitive_asset_format.h"

#include "utils/base64.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/hash.h"
#include "utils/text.h"

namespace orvel {
namespace {

constexpr quint8 formatVersion = 1;
/// With at least one byte of ciphertext.
constexpr qsizetype shortestPayloadBytes = 1 + gcmNonceBytes + 1 + gcmTagBytes;

static_assert(std::string_view(ORVEL_ASSET_KEY_LABEL).size() == 24);

QByteArray keyPiece(const char* base64, qsizetype size) {
    const auto piece = decodeBase64(QString::fromLatin1(base64));
    // A piece of the wrong length is refused here, as hashing it would quietly give another key.
    if (!piece || piece->size() != size) {
        throw SensitiveAssetError("A setting of the sensitive asset key is malformed");
    }
    return *piece;
}

const QByteArray& secretKey() {
    // Computed on first use and then kept. The order of the pieces is part of the key: swapping
    // two makes existing payloads unreadable.
    static const QByteArray key = Hasher()
                                      .add(ORVEL_ASSET_KEY_LABEL)
                                      .add(keyPiece(ORVEL_ASSET_KEY_SALT, 16))
                                      .add(keyPiece(ORVEL_ASSET_KEY_BASE, 32))
                                      .add(keyPiece(ORVEL_ASSET_KEY_FRAGMENT, 32))
                                      .digest();
    return key;
}

} // namespace

QByteArray encryptSensitiveAsset(QStringView text) {
    return char(formatVersion) + aesGcmSeal(secretKey(), text.toUtf8());
}

QString decryptSensitiveAsset(QByteArrayView payload) {
    if (payload.size() < shortestPayloadBytes) {
        throw SensitiveAssetError("Sensitive asset payload is too short");
    }
    // Checked before decryption, so an unknown version is reported as such. The cast makes a byte
    // of 0xFF read as 255, not -1.
    if (const auto version = static_cast<quint8>(payload.front()); version != formatVersion) {
        throw SensitiveAssetError("Unsupported sensitive asset format version: " +
                                  std::to_string(version));
    }
    auto text = decodeUtf8(aesGcmOpen(secretKey(), payload.sliced(1)));
    if (!text) {
        throw SensitiveAssetError("Sensitive asset is not valid UTF-8");
    }
    return std::move(*text);
}

} // namespace orvel
