/*
 * Converts the backend session to and from its stored JSON, reads it from the authentication
 * service's answer, and judges whether its access token can still be used. Both readers leave the
 * expiry empty when they find no usable one, and the freshness check takes that as a token without
 * an end.
 */
#include "services/backup/backend/auth_session.h"

#include "services/backup/records/backup_json.h"
#include "utils/json.h"
#include "utils/json_codec.h"

#include <chrono>

namespace orvel {
namespace {

constexpr std::chrono::seconds freshnessMargin{300};
/// The end of the year 9999, in seconds since 1970: a later expiry is no time that is held.
constexpr qint64 latestExpirySeconds = 253402300799;

} // namespace

bool ManagedCloudBackupAuthSession::hasFreshAccessToken(Timestamp now) const {
    if (accessToken.trimmed().isEmpty()) {
        return false;
    }
    // The comparison is strict: at 12:00:00 a token that ends at 12:05:00 is already stale, one
    // that ends at 12:05:01 is fresh.
    return !expiresAt || now.toUtc() + freshnessMargin < *expiresAt;
}

Json ManagedCloudBackupAuthSession::toJson() const {
    Json json = Json::object();
    json["accessToken"] = accessToken;
    json["refreshToken"] = refreshToken;
    json["userId"] = userId;
    json["expiresAt"] = backup_json::timeValue(expiresAt);
    return json;
}

ManagedCloudBackupAuthSession ManagedCloudBackupAuthSession::fromJson(const Json& json) {
    using namespace backup_json;
    requireObject(json);
    const Json& expiry = jsonMember(json, "expiresAt");
    std::optional<Timestamp> expiresAt;
    // An expiry that does not parse as a time becomes none, while the text fields below can fail
    // the whole read.
    if (!expiry.is_null()) {
        const auto parsed = Timestamp::tryParse(textForm(expiry));
        expiresAt = parsed ? std::make_optional(parsed->toUtc()) : std::nullopt;
    }
    return {.accessToken = text(json, "accessToken"),
            .refreshToken = text(json, "refreshToken"),
            .userId = text(json, "userId"),
            .expiresAt = expiresAt};
}

std::optional<ManagedCloudBackupAuthSession>
ManagedCloudBackupAuthSession::fromSupabaseSession(const Json& answer) {
    using namespace backup_json;
    if (!answer.is_object() || !jsonMember(answer, "access_token").is_string()) {
        return std::nullopt;
    }
    // The service gives seconds. The upper bound also keeps the multiplication by 1000 below far
    // within 64 bits: 1000 becomes 1000000 milliseconds.
    const auto expiresAt =
        readOutsideInteger(jsonMember(answer, "expires_at"),
                           {.lowest = 0, .highest = latestExpirySeconds, .readsText = false});
    return ManagedCloudBackupAuthSession{
        .accessToken = text(answer, "access_token"),
        .refreshToken = text(answer, "refresh_token"),
        .userId = text(objectOrEmpty(answer, "user"), "id"),
        .expiresAt = expiresAt ? std::make_optional(Timestamp::fromMilliseconds(*expiresAt * 1000))
                               : std::nullopt};
}

} // namespace orvel
