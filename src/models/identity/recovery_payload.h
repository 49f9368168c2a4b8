#pragma once

#include "utils/json_fwd.h"
#include "utils/literals.h"

#include <QByteArray>

#include <optional>
#include <stdexcept>

namespace orvel {

/// A payload cannot be encoded, or some bytes are not a payload.
class RecoveryFormatException : public std::runtime_error {
public:
    explicit RecoveryFormatException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

/// All that is needed to recreate an identity on another device. Secret: never log it.
struct RecoveryPayload {
    quint8 version = 1;
    QByteArray signingSeed{};
    QByteArray exchangeSeed{};
    QString displayName{};
    QString fingerprintLanguage = u"en"_s;

    /// The version, both seeds, the language's index, the name's length (two bytes, big-endian) and
    /// the name in UTF-8. Both directions throw `RecoveryFormatException`.
    [[nodiscard]] QByteArray toBytes() const;
    [[nodiscard]] static RecoveryPayload fromBytes(const QByteArray& bytes);

    [[nodiscard]] Json toJson() const;

    bool operator==(const RecoveryPayload&) const = default;
};

/// Beyond any code that the format can hold: a name of the longest length the payload allows makes
/// a code of about 87,500 characters, and an install's own name a few hundred.
inline constexpr qsizetype longestRecoveryCode = 100'000;

/// "orvel-recovery:" and the payload's bytes in base64url. Throws what `toBytes` throws. The name
/// is held to `longestDisplayName`, whatever brought it in, so that the code always fits a QR code.
[[nodiscard]] QString encodeRecoveryCode(const RecoveryPayload& payload);
/// Reads a typed, pasted or scanned code, with or without its prefix and padding. A longer name
/// than `longestDisplayName`, from a code made elsewhere, is cut to it.
[[nodiscard]] std::optional<RecoveryPayload> tryDecodeRecoveryCode(QStringView text);

} // namespace orvel
