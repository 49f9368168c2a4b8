#pragma once

#include "utils/json_fwd.h"
#include "utils/literals.h"
#include "utils/timestamp.h"

#include <QByteArray>

#include <optional>

namespace orvel {

/// The longest display name that an identity takes, in UTF-16 units. Even at three bytes a letter,
/// or with every character escaped, it keeps the identity's public code far within what other
/// installs read, and its recovery code within what a QR code holds.
inline constexpr int longestDisplayName = 200;

/// The public side of an install's identity. Its fingerprint stamps projects, takes and comments.
struct DeviceIdentity {
    QString displayName{};
    /// Ed25519.
    QByteArray publicSigningKey{};
    /// X25519.
    QByteArray publicExchangeKey{};
    QString fingerprint{};
    QString fingerprintLanguage = u"en"_s;
    Timestamp createdAt{};

    [[nodiscard]] Json toJson() const;
    /// `now` stands in for a creation time that is missing or unreadable. Throws `JsonError`.
    [[nodiscard]] static DeviceIdentity fromJson(const Json& json, Timestamp now);

    /// For logs.
    [[nodiscard]] QString toString() const;

    bool operator==(const DeviceIdentity&) const = default;
};

/// Whether an author is this install: the fingerprint and both keys, in base64, must match.
[[nodiscard]] bool authorIsLocalIdentity(const QString& fingerprint,
                                         const std::optional<DeviceIdentity>& identity,
                                         const QString& exchangeKey, const QString& signingKey);

} // namespace orvel
