#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QString>

#include <optional>

namespace orvel {

/// The session of the install's anonymous user of the backend.
struct ManagedCloudBackupAuthSession {
    QString accessToken;
    QString refreshToken;
    QString userId;
    std::optional<Timestamp> expiresAt;

    /// The access token lasts for more than five minutes from `now`, or has no expiry.
    [[nodiscard]] bool hasFreshAccessToken(Timestamp now) const;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a field of the wrong type or a value that is no object.
    [[nodiscard]] static ManagedCloudBackupAuthSession fromJson(const Json& json);
    /// From the authentication service's answer; none when it holds no session.
    [[nodiscard]] static std::optional<ManagedCloudBackupAuthSession>
    fromSupabaseSession(const Json& answer);

    bool operator==(const ManagedCloudBackupAuthSession&) const = default;
};

} // namespace orvel
