/*
 * Encrypts and decrypts with AES-256-GCM, in one call or piece by piece. The one-call functions
 * run a streaming object through `update` and then `finish`, and the sealed form puts the nonce in
 * front of the ciphertext and tag. The tag comes last, so decrypted bytes from `update` are
 * unverified until `finish` has returned without throwing.
 */
#include "utils/crypto/aes_gcm.h"

#include "utils/crypto/openssl_calls.h"
#include "utils/crypto/secure_random.h"

#include <algorithm>

namespace orvel {
namespace {

using namespace openssl;

constexpr auto tooShortMessage = "Ciphertext too short for GCM tag";

enum Direction { Decrypt = 0, Encrypt = 1 };

auto startCipher(QByteArrayView key, QByteArrayView nonce, Direction direction) {
    // OpenSSL takes bare pointers and reads a fixed number of bytes from each, so a shorter key or
    // nonce would be read past its end.
    requireSize(key, aesKeyBytes, "The key");
    requireSize(nonce, gcmNonceBytes, "The nonce");
    auto context = own(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    check(EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, in(key), in(nonce),
                            direction));
    return context;
}

void transform(EVP_CIPHER_CTX* context, QByteArrayView input, QByteArray& output) {
    // OpenSSL takes the length as an int, so longer input goes through in pieces of at most 1 GiB.
    constexpr qsizetype largestCallBytes = 1 << 30;
    while (!input.isEmpty()) {
        const qsizetype start = output.size();
        const int size = static_cast<int>(std::min(input.size(), largestCallBytes));
        output.resize(start + size);
        int written = 0;
        check(EVP_CipherUpdate(context, out(output) + start, &written, in(input), size));
        input = input.sliced(size);
    }
}

// Hands back OpenSSL's result unchecked, because a failure while decrypting means a wrong tag and
// gets its own exception.
int finishCipher(EVP_CIPHER_CTX* context) {
    unsigned char unused[EVP_MAX_BLOCK_LENGTH];
    int written = 0;
    return EVP_CipherFinal_ex(context, unused, &written);
}

} // namespace

QByteArray aesGcmEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext) {
    AesGcmEncryptor encryptor(key, nonce);
    QByteArray ciphertext = encryptor.update(plaintext);
    ciphertext.append(encryptor.finish());
    return ciphertext;
}

QByteArray aesGcmDecrypt(QByteArrayView key, QByteArrayView nonce,
                         QByteArrayView ciphertextAndTag) {
    AesGcmDecryptor decryptor(key, nonce);
    QByteArray plaintext = decryptor.update(ciphertextAndTag);
    decryptor.finish();
    return plaintext;
}

QByteArray aesGcmSeal(QByteArrayView key, QByteArrayView plaintext) {
    // GCM breaks down when a nonce is used twice with one key, so each call draws a new one and
    // stores it in front for `aesGcmOpen`.
    const QByteArray nonce = secureRandomBytes(gcmNonceBytes);
    return nonce + aesGcmEncrypt(key, nonce, plaintext);
}

QByteArray aesGcmOpen(QByteArrayView key, QByteArrayView sealed) {
    if (sealed.size() < gcmNonceBytes) {
        throw CryptoException(tooShortMessage);
    }
    return aesGcmDecrypt(key, sealed.first(gcmNonceBytes), sealed.sliced(gcmNonceBytes));
}

AesGcmEncryptor::AesGcmEncryptor(QByteArrayView key, QByteArrayView nonce)
    : _context(startCipher(key, nonce, Encrypt)) {}

QByteArray AesGcmEncryptor::update(QByteArrayView plaintext) {
    QByteArray ciphertext;
    ciphertext.reserve(plaintext.size() + gcmTagBytes);
    transform(_context.get(), plaintext, ciphertext);
    return ciphertext;
}

QByteArray AesGcmEncryptor::finish() {
    QByteArray tag(gcmTagBytes, Qt::Uninitialized);
    check(finishCipher(_context.get()));
    check(EVP_CIPHER_CTX_ctrl(_context.get(), EVP_CTRL_GCM_GET_TAG, gcmTagBytes, tag.data()));
    return tag;
}

AesGcmDecryptor::AesGcmDecryptor(QByteArrayView key, QByteArrayView nonce)
    : _context(startCipher(key, nonce, Decrypt)) {}

QByteArray AesGcmDecryptor::update(QByteArrayView input) {
    // The last bytes so far may be the tag, so a tag's length is kept back. With a 16-byte tag, 10
    // bytes held and 20 arriving, 14 are ready: the 10 held and 4 new ones, which leaves 16.
    const qsizetype ready = std::max<qsizetype>(0, _heldBack.size() + input.size() - gcmTagBytes);
    const qsizetype readyHeldBack = std::min(ready, _heldBack.size());
    const qsizetype readyInput = ready - readyHeldBack;

    QByteArray plaintext;
    transform(_context.get(), _heldBack.first(readyHeldBack), plaintext);
    transform(_context.get(), input.first(readyInput), plaintext);
    _heldBack.remove(0, readyHeldBack).append(input.sliced(readyInput));
    return plaintext;
}

void AesGcmDecryptor::finish() {
    if (_heldBack.size() < gcmTagBytes) {
        throw CryptoException(tooShortMessage);
    }
    // The expected tag has to be set before the final call, which compares it with the computed
    // one.
    check(EVP_CIPHER_CTX_ctrl(_context.get(), EVP_CTRL_GCM_SET_TAG, gcmTagBytes, _heldBack.data()));
    if (!succeeded(finishCipher(_context.get()))) {
        throw AuthenticationError();
    }
}

} // namespace orvel
