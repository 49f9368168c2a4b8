#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The encrypted form of packaged data files and of the catalogue cache: a version byte, the nonce,
// the AES-GCM ciphertext and the tag. The key is built from settings that ship with the program, so
// it keeps a casual look away from public data and must protect nothing else.

namespace orvel {

/// A payload is too short, of an unknown version, or not UTF-8 inside.
class SensitiveAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] QByteArray encryptSensitiveAsset(QStringView text);
/// Throws `SensitiveAssetError` or `AuthenticationError`.
[[nodiscard]] QString decryptSensitiveAsset(QByteArrayView payload);

} // namespace orvel
