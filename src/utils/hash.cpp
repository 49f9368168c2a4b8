/*
 * Computes SHA-256 or SHA-1 digests with OpenSSL's EVP functions. The constructor starts one
 * context, chained `add` calls feed it, and a digest can be read at any point between them. The
 * free functions run a temporary hasher over a single input.
 */
#include "utils/hash.h"

#include "utils/base64.h"
#include "utils/crypto/openssl_calls.h"

namespace orvel {

Hasher::Hasher(HashAlgorithm algorithm) : _context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    Q_CHECK_PTR(_context);
    const EVP_MD* method = algorithm == HashAlgorithm::sha256 ? EVP_sha256() : EVP_sha1();
    openssl::check(EVP_DigestInit_ex(_context.get(), method, nullptr));
}

Hasher& Hasher::add(QByteArrayView bytes) {
    openssl::check(EVP_DigestUpdate(_context.get(), bytes.data(), openssl::sizeOf(bytes)));
    return *this;
}

QByteArray Hasher::digest() const {
    const decltype(_context) copy(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    Q_CHECK_PTR(copy);
    QByteArray digest(EVP_MD_CTX_get_size(_context.get()), Qt::Uninitialized);
    // Finalising ends a context, so that is done to a copy: after "a", a digest and then "b", the
    // next digest covers "ab".
    openssl::check(EVP_MD_CTX_copy_ex(copy.get(), _context.get()));
    openssl::check(EVP_DigestFinal_ex(copy.get(), openssl::out(digest), nullptr));
    return digest;
}

QString Hasher::hexDigest() const {
    return encodeHex(digest());
}

QByteArray sha256(QByteArrayView bytes) {
    return Hasher().add(bytes).digest();
}

QString sha256Hex(QByteArrayView bytes) {
    return encodeHex(sha256(bytes));
}

QString sha256Hex(QStringView text) {
    return sha256Hex(text.toUtf8());
}

} // namespace orvel
