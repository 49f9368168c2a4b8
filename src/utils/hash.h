#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

namespace orvel {

enum class HashAlgorithm { sha256, sha1 };

/// A digest of data that arrives piece by piece.
class Hasher {
public:
    explicit Hasher(HashAlgorithm algorithm = HashAlgorithm::sha256);

    Hasher& add(QByteArrayView bytes);

    /// The digest of what was added so far.
    [[nodiscard]] QByteArray digest() const;
    [[nodiscard]] QString hexDigest() const;

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> _context;
};

[[nodiscard]] QByteArray sha256(QByteArrayView bytes);
/// 64 lower-case hexadecimal characters. A text is hashed as UTF-8.
[[nodiscard]] QString sha256Hex(QByteArrayView bytes);
[[nodiscard]] QString sha256Hex(QStringView text);

} // namespace orvel
