#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvel {

/// The standard alphabet, padded.
[[nodiscard]] QString encodeBase64(const QByteArray& bytes);
/// The URL-safe alphabet, padded.
[[nodiscard]] QString encodeBase64Url(const QByteArray& bytes);

/// Takes either alphabet. Nothing for any other character (white space too), for wrong padding and
/// for unused bits that are set.
[[nodiscard]] std::optional<QByteArray> decodeBase64(QStringView text);
/// As `decodeBase64`, but the padding may be left out.
[[nodiscard]] std::optional<QByteArray> decodeBase64Unpadded(QStringView text);

/// Lower-case hexadecimal.
[[nodiscard]] QString encodeHex(const QByteArray& bytes);
/// Pairs of hexadecimal digits in either case, and nothing else.
[[nodiscard]] std::optional<QByteArray> decodeHex(QStringView text);

} // namespace orvel
