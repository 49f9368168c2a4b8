/*
 * Fills a buffer from OpenSSL's random generator, throwing `CryptoException` rather than returning
 * it unfilled.
 */
#include "utils/crypto/secure_random.h"

#include "utils/crypto/openssl_calls.h"

#include <openssl/rand.h>

namespace orvel {

QByteArray secureRandomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    openssl::check(RAND_bytes(openssl::out(bytes), count));
    return bytes;
}

} // namespace orvel
