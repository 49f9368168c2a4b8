#pragma once

#include "utils/crypto/crypto_exception.h"

#include <QByteArray>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

/// Adapters between Qt's byte arrays and OpenSSL's calling conventions, private to utils/.
namespace orvel::openssl {

/// Also empties the thread's error queue, which Qt's TLS code shares.
[[nodiscard]] inline bool succeeded(int result) {
    if (result <= 0) {
        ERR_clear_error();
    }
    return result > 0;
}

inline void check(int result) {
    if (result <= 0) {
        const char* reason = ERR_reason_error_string(ERR_peek_error());
        ERR_clear_error();
        throw CryptoException(reason ? reason : "The operation failed");
    }
}

template <typename T>
[[nodiscard]] std::unique_ptr<T, void (*)(T*)> own(T* object, void (*free)(T*)) {
    check(object != nullptr);
    return {object, free};
}

/// Never null, which some calls take for "no more data".
[[nodiscard]] inline const unsigned char* in(QByteArrayView bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.isNull() ? "" : bytes.data());
}

[[nodiscard]] inline unsigned char* out(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

[[nodiscard]] inline std::size_t sizeOf(QByteArrayView bytes) {
    return static_cast<std::size_t>(bytes.size());
}

inline void requireSize(QByteArrayView bytes, qsizetype size, const char* what) {
    if (bytes.size() != size) {
        throw std::invalid_argument(std::string(what) + " must be " + std::to_string(size) +
                                    " bytes");
    }
}

} // namespace orvel::openssl
