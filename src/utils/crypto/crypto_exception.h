#pragma once

#include <stdexcept>
#include <string>

namespace orvel {

/// A failure of signing, key agreement, encryption or decryption.
class CryptoException : public std::runtime_error {
public:
    explicit CryptoException(const std::string& message)
        : std::runtime_error("CryptoException: " + message) {}
};

/// The key or the nonce is wrong, or the data was changed.
class AuthenticationError : public CryptoException {
public:
    AuthenticationError() : CryptoException("Authentication failed") {}
};

} // namespace orvel
