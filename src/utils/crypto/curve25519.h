#pragma once

#include "utils/crypto/crypto_exception.h"

#include <QByteArray>

// Ed25519 (RFC 8032) and X25519 (RFC 7748) on raw keys. Except in `ed25519Verify`, a key of another
// size is a `std::invalid_argument`.

namespace orvel {

/// The size of every seed, private key, public key and shared secret here.
constexpr int curve25519KeyBytes = 32;

[[nodiscard]] QByteArray ed25519PublicKey(QByteArrayView seed);
/// The 64-byte signature.
[[nodiscard]] QByteArray ed25519Sign(QByteArrayView seed, QByteArrayView message);
/// Never throws: whatever is wrong gives false.
[[nodiscard]] bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message,
                                 QByteArrayView signature);

[[nodiscard]] QByteArray x25519PublicKey(QByteArrayView privateKey);
/// Throws `CryptoException` for a peer key of small order, whose secret anyone could compute.
[[nodiscard]] QByteArray x25519SharedSecret(QByteArrayView privateKey,
                                            QByteArrayView peerPublicKey);

} // namespace orvel
