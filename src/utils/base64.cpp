/*
 * Converts bytes to Base64 and hexadecimal text and back. Qt's parsers are lenient, so the
 * decoders encode their result again and accept it only when that gives the same text.
 */
#include "utils/base64.h"

namespace orvel {

QString encodeBase64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

QString encodeBase64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QByteArray> decodeBase64(QStringView text) {
    const QByteArray encoded = text.toLatin1().replace('-', '+').replace('_', '/');
    // Qt skips what it does not understand; only well-formed text survives the way back.
    QByteArray bytes = QByteArray::fromBase64(encoded);
    return bytes.toBase64() == encoded ? std::make_optional(std::move(bytes)) : std::nullopt;
}

std::optional<QByteArray> decodeBase64Unpadded(QStringView text) {
    // Rounds the length up to a multiple of four: 6 characters give (6 + 3) / 4 * 4 = 8, so two
    // '=' are added, while 8 stay 8.
    return decodeBase64(text.toString().leftJustified((text.size() + 3) / 4 * 4, u'='));
}

QString encodeHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

std::optional<QByteArray> decodeHex(QStringView text) {
    const QByteArray encoded = text.toLatin1().toLower();
    QByteArray bytes = QByteArray::fromHex(encoded);
    return bytes.toHex() == encoded ? std::make_optional(std::move(bytes)) : std::nullopt;
}

} // namespace orvel
