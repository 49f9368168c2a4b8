/*
 * Implements the per-project backup state: changed copies, the questions asked of it, and its JSON
 * form. The state is a plain value, so `copyWith` leaves the original untouched and the caller
 * must keep the result. `toJson` and `fromJson` use the same keys, and the reader fills in a
 * default for each key that is missing.
 */
#include "services/backup/records/cloud_backup_state.h"

#include "services/backup/records/backup_json.h"
#include "utils/json.h"

namespace orvel {

// Starts from a full copy, so fields that `Changes` lacks, such as the ids and the network policy,
// carry over. An empty optional means "keep": to clear `lastError`, pass an empty string, not an
// empty optional. The two optional fields can be replaced this way but not set back to none.
CloudBackupState CloudBackupState::copyWith(const Changes& changes) const {
    CloudBackupState copy = *this;
    copy.enabled = changes.enabled.value_or(enabled);
    copy.enrollmentStatus = changes.enrollmentStatus.value_or(enrollmentStatus);
    if (changes.lastEntityHlc) {
        copy.lastEntityHlc = changes.lastEntityHlc;
    }
    copy.lastCheckpointId = changes.lastCheckpointId.value_or(lastCheckpointId);
    if (changes.lastSuccessfulBackupAt) {
        copy.lastSuccessfulBackupAt = changes.lastSuccessfulBackupAt;
    }
    copy.pendingUploadCount = changes.pendingUploadCount.value_or(pendingUploadCount);
    copy.lastError = changes.lastError.value_or(lastError);
    copy.requiresAuthRebind = changes.requiresAuthRebind.value_or(requiresAuthRebind);
    return copy;
}

// Ids made only of spaces count as missing.
bool CloudBackupState::hasIdentifiers() const {
    return !projectId.trimmed().isEmpty() && !orgId.trimmed().isEmpty();
}

bool CloudBackupState::isActive() const {
    return enabled && enrollmentStatus == CloudBackupEnrollmentStatus::active;
}

// False when either stamp is missing, and false for equal stamps. With the same wall time and
// node, a `stamp` with counter 4 is overtaken by a stored counter 5, but a stored 4 does not
// overtake it.
bool CloudBackupState::overtakes(const std::optional<HlcTimestamp>& stamp) const {
    return stamp && lastEntityHlc && stamp->compareTo(*lastEntityHlc) < 0;
}

Json CloudBackupState::toJson() const {
    Json json = Json::object();
    json["version"] = version;
    json["projectId"] = projectId;
    json["orgId"] = orgId;
    json["creatorFingerprint"] = creatorFingerprint;
    json["enabled"] = enabled;
    json["enrollmentStatus"] = codeOf(enrollmentStatus);
    json["networkPolicy"] = codeOf(networkPolicy);
    // The key is written even without a stamp, as null, which `fromJson` reads back as none.
    json["lastEntityHlc"] = lastEntityHlc ? lastEntityHlc->toJson() : Json();
    json["lastCheckpointId"] = lastCheckpointId;
    json["lastSuccessfulBackupAt"] = backup_json::timeValue(lastSuccessfulBackupAt);
    json["pendingUploadCount"] = pendingUploadCount;
    json["lastError"] = lastError;
    json["requiresAuthRebind"] = requiresAuthRebind;
    return json;
}

// The object check comes first, so a list or a bare text is refused instead of being read as a
// state full of defaults. A missing network policy becomes `wifiOnly` here, unlike in the support
// organisation's answer.
CloudBackupState CloudBackupState::fromJson(const Json& json) {
    using namespace backup_json;
    requireObject(json);
    // Anything but an object means no stamp. An object is read in full, so a `nodeId` in it that
    // is not text still throws and makes the whole state unreadable.
    const Json& stamp = jsonMember(json, "lastEntityHlc");
    return {.version = integer(json, "version", 1),
            .projectId = text(json, "projectId"),
            .orgId = text(json, "orgId"),
            .creatorFingerprint = text(json, "creatorFingerprint"),
            .enabled = boolean(json, "enabled"),
            .enrollmentStatus = enrollmentStatusFromCode(text(json, "enrollmentStatus")),
            .networkPolicy = networkPolicyFromCode(text(json, "networkPolicy")),
            .lastEntityHlc = stamp.is_object() ? std::make_optional(HlcTimestamp::fromJson(stamp))
                                               : std::nullopt,
            .lastCheckpointId = text(json, "lastCheckpointId"),
            .lastSuccessfulBackupAt = time(json, "lastSuccessfulBackupAt"),
            .pendingUploadCount = integer(json, "pendingUploadCount"),
            .lastError = text(json, "lastError"),
            .requiresAuthRebind = boolean(json, "requiresAuthRebind")};
}

} // namespace orvel
