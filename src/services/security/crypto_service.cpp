/*
 * Joins the curve, AES-GCM and base64 helpers into the key and message operations of the app. Key
 * pairs are built from a seed, random or given. A data key encrypts the content, and travels
 * wrapped under the secret that `keyAgreement` derives from one side's seed and the other's public
 * key.
 */
#include "services/security/crypto_service.h"

#include "utils/async.h"
#include "utils/base64.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/crypto/curve25519.h"
#include "utils/crypto/secure_random.h"

namespace orvel {
namespace {

/// RFC 7748: clears the three lowest bits and the highest, and sets the second highest.
QByteArray clamped(QByteArray privateKey) {
    // The scalar is little-endian, so the lowest bits are in the first byte: 0xFF there becomes
    // 0xF8, and a last byte of 0x00 becomes 0x40. An empty array must not get here.
    privateKey.front() = static_cast<char>(privateKey.front() & 0xF8);
    privateKey.back() = static_cast<char>((privateKey.back() & 0x7F) | 0x40);
    return privateKey;
}

} // namespace

SigningKeyPair CryptoService::generateSigningKeyPair() {
    return signingKeyPairFromSeed(secureRandomBytes(curve25519KeyBytes));
}

ExchangeKeyPair CryptoService::generateExchangeKeyPair() {
    return exchangeKeyPairFromSeed(secureRandomBytes(curve25519KeyBytes));
}

SigningKeyPair CryptoService::signingKeyPairFromSeed(const QByteArray& seed) {
    // The seed stays as it is: Ed25519 hashes it, so a changed bit would give another key.
    return {.seed = seed, .publicKey = {ed25519PublicKey(seed)}};
}

ExchangeKeyPair CryptoService::exchangeKeyPairFromSeed(const QByteArray& seed) {
    // First, because it refuses a seed of the wrong size.
    const ExchangePublicKey publicKey{x25519PublicKey(seed)};
    // X25519 clamps the scalar itself, so the public key made from the raw seed also belongs to
    // the clamped one.
    return {.seed = clamped(seed), .publicKey = publicKey};
}

SigningPublicKey CryptoService::publicKeyFromBytes(QByteArray bytes) {
    return {std::move(bytes)};
}

ExchangePublicKey CryptoService::exchangePublicKeyFromBytes(QByteArray bytes) {
    return {std::move(bytes)};
}

QString CryptoService::sign(QByteArrayView message, const SigningKeyPair& keyPair) {
    return encodeBase64(ed25519Sign(keyPair.seed, message));
}

bool CryptoService::verify(QByteArrayView message, QStringView signature,
                           const SigningPublicKey& publicKey) {
    const auto bytes = decodeBase64(signature);
    return bytes && ed25519Verify(publicKey.bytes, message, *bytes);
}

SecretKey CryptoService::keyAgreement(const ExchangeKeyPair& own, const ExchangePublicKey& peer) {
    // Both sides get the same key, each from its own seed and the other's public key, which is why
    // `unwrapDek` needs the sender's.
    return {x25519SharedSecret(own.seed, peer.bytes)};
}

SecretKey CryptoService::generateDek() {
    return {secureRandomBytes(aesKeyBytes)};
}

QString CryptoService::wrapDek(const SecretKey& dek, const ExchangePublicKey& recipient,
                               const ExchangeKeyPair& own) {
    return encodeBase64(aesGcmSeal(keyAgreement(own, recipient).bytes, dek.bytes));
}

SecretKey CryptoService::unwrapDek(const ExchangeKeyPair& own, const ExchangePublicKey& sender,
                                   QStringView wrapped) {
    const auto sealed = decodeBase64(wrapped);
    if (!sealed) {
        throw CryptoException("Wrapped DEK is not valid base64");
    }
    // Nonce and tag take 12 + 16 = 28 bytes; a wrapped 32-byte key has 60.
    if (sealed->size() < gcmNonceBytes + gcmTagBytes) {
        throw CryptoException("Wrapped DEK too short");
    }
    return {aesGcmOpen(keyAgreement(own, sender).bytes, *sealed)};
}

EncryptedData CryptoService::encrypt(QByteArrayView plaintext, const SecretKey& key) {
    // A new nonce for each call, since GCM breaks down when one repeats under the same key.
    const QByteArray iv = secureRandomBytes(gcmNonceBytes);
    return {.ciphertext = aesGcmEncrypt(key.bytes, iv, plaintext), .iv = iv};
}

QCoro::Task<EncryptedData> CryptoService::encryptOffThread(QByteArray plaintext, SecretKey key) {
    // The lambda owns both values, as the parameters are gone once this function returns its task.
    return offThread([plaintext = std::move(plaintext), key = std::move(key)] {
        return encrypt(plaintext, key);
    });
}

QByteArray CryptoService::decrypt(QByteArrayView ciphertext, QByteArrayView iv,
                                  const SecretKey& key) {
    return aesGcmDecrypt(key.bytes, iv, ciphertext);
}

} // namespace orvel
