#pragma once

#include <QByteArray>

// One type for each use of a key, so that the compiler catches a mix-up.

namespace orvel {

/// An Ed25519 public key. Its bytes are checked when it is used.
struct SigningPublicKey {
    QByteArray bytes;

    bool operator==(const SigningPublicKey&) const = default;
};

/// An X25519 public key. Its bytes are checked when it is used.
struct ExchangePublicKey {
    QByteArray bytes;

    bool operator==(const ExchangePublicKey&) const = default;
};

template <typename PublicKey>
struct KeyPair {
    /// The private part, from which the pair can be rebuilt.
    QByteArray seed;
    PublicKey publicKey;

    bool operator==(const KeyPair&) const = default;
};

using SigningKeyPair = KeyPair<SigningPublicKey>;
using ExchangeKeyPair = KeyPair<ExchangePublicKey>;

/// An AES-256 key.
struct SecretKey {
    QByteArray bytes;

    bool operator==(const SecretKey&) const = default;
};

} // namespace orvel
