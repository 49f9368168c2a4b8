#pragma once

#include "utils/crypto/crypto_exception.h"

#include <QByteArray>

#include <memory>

struct evp_cipher_ctx_st;

// AES-256-GCM without associated data. A key or nonce of another size is a `std::invalid_argument`.

namespace orvel {

constexpr int aesKeyBytes = 32;
constexpr int gcmNonceBytes = 12;
constexpr int gcmTagBytes = 16;

/// The ciphertext followed by the tag. A nonce must never be used twice with one key.
[[nodiscard]] QByteArray aesGcmEncrypt(QByteArrayView key, QByteArrayView nonce,
                                       QByteArrayView plaintext);
/// Throws `AuthenticationError`, or `CryptoException` when there is no room for a tag.
[[nodiscard]] QByteArray aesGcmDecrypt(QByteArrayView key, QByteArrayView nonce,
                                       QByteArrayView ciphertextAndTag);

/// A fresh random nonce, the ciphertext and the tag, in one piece.
[[nodiscard]] QByteArray aesGcmSeal(QByteArrayView key, QByteArrayView plaintext);
/// The reverse of `aesGcmSeal`. Throws as `aesGcmDecrypt` does.
[[nodiscard]] QByteArray aesGcmOpen(QByteArrayView key, QByteArrayView sealed);

/// `aesGcmEncrypt`, piece by piece.
class AesGcmEncryptor {
public:
    AesGcmEncryptor(QByteArrayView key, QByteArrayView nonce);

    [[nodiscard]] QByteArray update(QByteArrayView plaintext);
    /// The tag, which follows the ciphertext.
    [[nodiscard]] QByteArray finish();

private:
    std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st*)> _context;
};

/// `aesGcmDecrypt`, piece by piece. Nothing that it gives may be trusted before `finish` returns.
class AesGcmDecryptor {
public:
    AesGcmDecryptor(QByteArrayView key, QByteArrayView nonce);

    /// Takes the ciphertext and its tag in pieces of any size.
    [[nodiscard]] QByteArray update(QByteArrayView input);
    void finish();

private:
    std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st*)> _context;
    /// The latest bytes, which are the tag if no more follow.
    QByteArray _heldBack;
};

} // namespace orvel
