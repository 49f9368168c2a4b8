#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"

#include <optional>

// The public half of an identity as it travels between installs: a compact JSON payload, which the
// QR image holds as it is, and the text code "orvel:" followed by the payload in URL-safe base64.
// Every reader gives none for anything it cannot prove, and says nothing.

namespace orvel {

/// Far beyond any code that an install writes: a name of a thousand letters of three UTF-8 bytes
/// each, its code percent-escaped throughout, still fits, and the text is still quick to lay out.
inline constexpr qsizetype longestPublicIdentityCode = 16 * 1024;

[[nodiscard]] QString buildPublicIdentityQrPayload(const DeviceIdentity& identity);
[[nodiscard]] QString buildPublicIdentityTextCode(const DeviceIdentity& identity);

/// A text code or a bare payload, as typed or pasted. `now` becomes the member's `addedAt`.
[[nodiscard]] std::optional<TrustMember> parsePublicIdentityCode(const QString& text,
                                                                 Timestamp now);
/// The payload inside a text code.
[[nodiscard]] std::optional<QString> decodePublicIdentityTextCodePayload(const QString& text);
[[nodiscard]] std::optional<TrustMember> parsePublicIdentityPayload(const QString& payload,
                                                                    Timestamp now);

/// Whether a text has the shape of a code, valid or not, so that it deserves an "invalid code".
[[nodiscard]] bool looksLikePublicIdentityCode(const QString& text);

/// Whether the text is standard base64 of exactly 32 bytes.
[[nodiscard]] bool isUsablePublicKey(const QString& key);

} // namespace orvel
