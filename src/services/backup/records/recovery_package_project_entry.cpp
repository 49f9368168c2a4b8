/*
 * Converts one project entry of a recovery package to and from JSON. The optional backup state
 * decides the shape: it is nested through CloudBackupState when present and its key is left out
 * otherwise, which the reader turns back into an empty optional.
 */
#include "services/backup/records/recovery_package_project_entry.h"

#include "services/backup/records/backup_json.h"
#include "utils/json.h"

namespace orvel {

Json RecoveryPackageProjectEntry::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["bundleFilename"] = bundleFilename;
    json["creatorFingerprint"] = creatorFingerprint;
    json["ownedByCurrentIdentity"] = ownedByCurrentIdentity;
    if (cloudBackupState) {
        json["cloudBackupState"] = cloudBackupState->toJson();
    }
    return json;
}

RecoveryPackageProjectEntry RecoveryPackageProjectEntry::fromJson(const Json& json) {
    using namespace backup_json;
    requireObject(json);
    const Json& state = jsonMember(json, "cloudBackupState");
    // A missing, null or non-object state gives no state instead of an error; an object goes to
    // CloudBackupState::fromJson, whose exceptions are not caught here.
    return {.id = text(json, "id"),
            .name = text(json, "name"),
            .bundleFilename = text(json, "bundleFilename"),
            .creatorFingerprint = text(json, "creatorFingerprint"),
            .ownedByCurrentIdentity = boolean(json, "ownedByCurrentIdentity"),
            .cloudBackupState = state.is_object()
                                    ? std::make_optional(CloudBackupState::fromJson(state))
                                    : std::nullopt};
}

} // namespace orvel
