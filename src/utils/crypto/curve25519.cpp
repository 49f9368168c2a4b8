/*
 * Wraps OpenSSL's EVP calls for Ed25519 signatures and X25519 key agreement on raw 32-byte keys.
 * Keys are size-checked and loaded through two helpers, then used by a one-time context; both are
 * freed on leaving the scope, also by an exception. Outside verification, a wrong size surfaces as
 * `std::invalid_argument` and an OpenSSL failure as `CryptoException`. No state is kept between
 * calls.
 */
#include "utils/crypto/curve25519.h"

#include "utils/crypto/openssl_calls.h"

namespace orvel {
namespace {

using namespace openssl;

constexpr int signatureBytes = 64;

auto loadPrivateKey(int type, QByteArrayView key) {
    requireSize(key, curve25519KeyBytes, "A private key");
    return own(EVP_PKEY_new_raw_private_key(type, nullptr, in(key), sizeOf(key)), EVP_PKEY_free);
}

auto loadPublicKey(int type, QByteArrayView key) {
    requireSize(key, curve25519KeyBytes, "A public key");
    return own(EVP_PKEY_new_raw_public_key(type, nullptr, in(key), sizeOf(key)), EVP_PKEY_free);
}

QByteArray publicKeyOf(int type, QByteArrayView privateKey) {
    QByteArray publicKey(curve25519KeyBytes, Qt::Uninitialized);
    std::size_t size = sizeOf(publicKey);
    // The temporary key lives until this statement ends, so the raw pointer stays valid throughout
    // the call.
    check(
        EVP_PKEY_get_raw_public_key(loadPrivateKey(type, privateKey).get(), out(publicKey), &size));
    return publicKey;
}

} // namespace

QByteArray ed25519PublicKey(QByteArrayView seed) {
    return publicKeyOf(EVP_PKEY_ED25519, seed);
}

QByteArray ed25519Sign(QByteArrayView seed, QByteArrayView message) {
    const auto key = loadPrivateKey(EVP_PKEY_ED25519, seed);
    const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(signatureBytes, Qt::Uninitialized);
    std::size_t size = sizeOf(signature);
    // The digest stays null because Ed25519 does its own hashing, and OpenSSL refuses one here.
    check(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()));
    check(EVP_DigestSign(context.get(), out(signature), &size, in(message), sizeOf(message)));
    return signature;
}

bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature) {
    try {
        // A 63-byte signature throws here, and the catch below turns that into false.
        requireSize(signature, signatureBytes, "A signature");
        const auto key = loadPublicKey(EVP_PKEY_ED25519, publicKey);
        const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        check(EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()));
        // A mismatch is an ordinary false, so this uses `succeeded`, not `check`.
        return succeeded(EVP_DigestVerify(context.get(), in(signature), sizeOf(signature),
                                          in(message), sizeOf(message)));
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray x25519PublicKey(QByteArrayView privateKey) {
    return publicKeyOf(EVP_PKEY_X25519, privateKey);
}

QByteArray x25519SharedSecret(QByteArrayView privateKey, QByteArrayView peerPublicKey) {
    const auto key = loadPrivateKey(EVP_PKEY_X25519, privateKey);
    const auto peer = loadPublicKey(EVP_PKEY_X25519, peerPublicKey);
    const auto context = own(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    QByteArray secret(curve25519KeyBytes, Qt::Uninitialized);
    std::size_t size = sizeOf(secret);
    check(EVP_PKEY_derive_init(context.get()));
    check(EVP_PKEY_derive_set_peer(context.get(), peer.get()));
    // OpenSSL fails this call when the secret comes out all zeros, as a small-order peer key makes
    // it, and `check` then throws.
    check(EVP_PKEY_derive(context.get(), out(secret), &size));
    return secret;
}

} // namespace orvel
