/*
 * Packs an identity's two secret seeds, name and fingerprint language into a fixed byte layout,
 * wraps that as a prefixed text code, and reads both back. The byte functions throw on bad input,
 * while `tryDecodeRecoveryCode` turns any such failure into an empty optional. Writing refuses an
 * unknown language, whereas reading replaces it with English. The name is cut to the same limit
 * when a code is written and when it is read.
 */
#include "models/identity/recovery_payload.h"

#include "models/identity/device_identity.h"
#include "utils/base64.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace orvel {
namespace {

constexpr auto codePrefix = "orvel-recovery:"_L1;

constexpr qsizetype seedBytes = 32;
// The version is byte 0, the signing seed 1 to 32, the exchange seed 33 to 64, the language 65,
// the name's length 66 and 67, and the name starts at 68. Each offset builds on the one before, so
// changing one moves all that follow and makes existing codes unreadable.
constexpr qsizetype signingSeedOffset = 1;
constexpr qsizetype exchangeSeedOffset = signingSeedOffset + seedBytes;
constexpr qsizetype languageOffset = exchangeSeedOffset + seedBytes;
constexpr qsizetype nameLengthOffset = languageOffset + 1;
constexpr qsizetype nameOffset = nameLengthOffset + 2;
constexpr qsizetype maxNameBytes = 0xFFFF;

/// A code's position is part of the format.
constexpr std::array languages{"en"_L1, "es"_L1, "fr"_L1, "id"_L1, "lo"_L1, "pt"_L1,
                               "zh"_L1, "hi"_L1, "ar"_L1, "ha"_L1, "bi"_L1, "zh_Hant"_L1};

void require(bool condition, const QString& message) {
    if (!condition) {
        throw RecoveryFormatException(message);
    }
}

} // namespace

QByteArray RecoveryPayload::toBytes() const {
    // The offsets are fixed, so a seed of any other size would shift every field after it.
    require(signingSeed.size() == seedBytes, u"Recovery payload signing seed must be 32 bytes"_s);
    require(exchangeSeed.size() == seedBytes, u"Recovery payload exchange seed must be 32 bytes"_s);
    const auto language = std::find(languages.begin(), languages.end(), fingerprintLanguage);
    require(language != languages.end(),
            u"Unsupported recovery payload language: "_s + fingerprintLanguage);
    const QByteArray name = displayName.toUtf8();
    require(name.size() <= maxNameBytes, u"Recovery payload display name is too long"_s);

    QByteArray bytes;
    bytes.append(static_cast<char>(version)).append(signingSeed).append(exchangeSeed);
    bytes.append(static_cast<char>(language - languages.begin()));
    // The high byte goes first, and the second cast keeps the low eight bits: a name of 300 bytes,
    // 0x012C, is written as 01 2C.
    bytes.append(static_cast<char>(name.size() >> 8)).append(static_cast<char>(name.size()));
    return bytes + name;
}

RecoveryPayload RecoveryPayload::fromBytes(const QByteArray& bytes) {
    // Must come before the length is read, as that reads bytes 66 and 67. An empty name makes
    // exactly 68 bytes.
    require(bytes.size() >= nameOffset, u"Recovery payload is too short"_s);
    const qsizetype expected =
        nameOffset + qFromBigEndian<quint16>(bytes.constData() + nameLengthOffset);
    // The size must match exactly: a stored length of 5 asks for 73 bytes, and both 72 and 74 are
    // refused.
    require(bytes.size() == expected,
            u"Recovery payload length mismatch: expected %1 bytes, got %2"_s.arg(expected).arg(
                bytes.size()));
    const auto name = decodeUtf8(bytes.mid(nameOffset));
    require(name.has_value(), u"Recovery payload display name is not UTF-8"_s);

    // Unsigned, so that a byte of 0x80 or more cannot become a negative index. Values 0 to 11 name
    // a language; from 12 on, English is used.
    const auto language = static_cast<quint8>(bytes[languageOffset]);
    return {
        .version = static_cast<quint8>(bytes.front()),
        .signingSeed = bytes.mid(signingSeedOffset, seedBytes),
        .exchangeSeed = bytes.mid(exchangeSeedOffset, seedBytes),
        .displayName = *name,
        .fingerprintLanguage = language < languages.size() ? languages[language] : languages[0],
    };
}

// Base64 hides nothing: this JSON is as secret as the seeds in it.
Json RecoveryPayload::toJson() const {
    return JsonWriter()
        .set("version", int{version})
        .set("signingSeed", encodeBase64(signingSeed))
        .set("exchangeSeed", encodeBase64(exchangeSeed))
        .set("displayName", displayName)
        .set("fingerprintLanguage", fingerprintLanguage)
        .take();
}

QString encodeRecoveryCode(const RecoveryPayload& payload) {
    // The name is cut in a copy, so the caller's payload keeps its full name.
    RecoveryPayload bounded = payload;
    bounded.displayName = truncateText(payload.displayName, longestDisplayName);
    return codePrefix + encodeBase64Url(bounded.toBytes());
}

std::optional<RecoveryPayload> tryDecodeRecoveryCode(QStringView text) {
    QString encoded = trim(text);
    if (encoded.startsWith(codePrefix, Qt::CaseInsensitive)) {
        encoded.remove(0, codePrefix.size());
    }
    // Some apps percent-escape a code. Base64 has no '%' in its alphabet, so a code that was not
    // escaped passes through unchanged.
    const auto bytes = decodeBase64Unpadded(QUrl::fromPercentEncoding(encoded.toUtf8()));
    if (!bytes) {
        return std::nullopt;
    }
    try {
        RecoveryPayload payload = RecoveryPayload::fromBytes(*bytes);
        payload.displayName = truncateText(payload.displayName, longestDisplayName);
        return payload;
    } catch (const RecoveryFormatException&) {
        return std::nullopt;
    }
}

} // namespace orvel
