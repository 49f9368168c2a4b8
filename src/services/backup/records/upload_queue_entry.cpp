/*
 * Holds the behaviour of a queued upload: deriving a changed copy, deciding whether it may be
 * tried now, and converting it to and from JSON. An entry is not altered in place here; copyWith
 * returns a new value and leaves storing it to the caller. The attempt time set through copyWith
 * is what isReady later compares with the clock.
 */
#include "services/backup/records/upload_queue_entry.h"

#include "services/backup/records/backup_json.h"
#include "utils/json.h"

namespace orvel {
// Status and update time are always replaced, while an unset optional keeps the old value. A
// planned attempt time can therefore be moved but not cleared here. An error is cleared by passing
// an empty string, since an unset lastError keeps the old text.
CloudBackupUploadQueueEntry CloudBackupUploadQueueEntry::copyWith(const Changes& changes) const {
    CloudBackupUploadQueueEntry copy = *this;
    copy.status = changes.status;
    copy.updatedAt = changes.updatedAt;
    copy.attemptCount = changes.attemptCount.value_or(attemptCount);
    if (changes.createdAt) {
        copy.createdAt = changes.createdAt;
    }
    if (changes.nextAttemptAt) {
        copy.nextAttemptAt = changes.nextAttemptAt;
    }
    copy.lastError = changes.lastError.value_or(lastError);
    return copy;
}

bool CloudBackupUploadQueueEntry::isReady(Timestamp now) const {
    if (status == CloudBackupUploadStatus::uploading) {
        return false;
    }
    // The attempt time itself counts as ready: with 10:00 planned, 09:59 is too early and 10:00
    // passes. No planned time means ready at once.
    return !nextAttemptAt || !(*nextAttemptAt > now);
}

Json CloudBackupUploadQueueEntry::toJson() const {
    Json meta = Json::object();
    for (const auto& [key, value] : metadata) {
        meta[key.toStdString()] = value;
    }
    Json json = Json::object();
    json["version"] = version;
    json["id"] = id;
    json["projectId"] = projectId;
    json["orgId"] = orgId;
    json["kind"] = codeOf(kind);
    json["objectPath"] = objectPath;
    json["objectSha256"] = objectSha256;
    json["objectSizeBytes"] = objectSizeBytes;
    // A missing stamp is written as null, so the key is present in every entry; fromJson reads
    // null back as no stamp.
    json["hlc"] = hlc ? hlc->toJson() : Json();
    json["metadata"] = std::move(meta);
    json["status"] = codeOf(status);
    json["attemptCount"] = attemptCount;
    json["createdAt"] = backup_json::timeValue(createdAt);
    json["updatedAt"] = backup_json::timeValue(updatedAt);
    json["nextAttemptAt"] = backup_json::timeValue(nextAttemptAt);
    json["lastError"] = lastError;
    return json;
}

CloudBackupUploadQueueEntry CloudBackupUploadQueueEntry::fromJson(const Json& json) {
    using namespace backup_json;
    requireObject(json);
    OrderedMap<QString, QString> metadata;
    if (const Json& meta = jsonMember(json, "metadata"); meta.is_object()) {
        for (const auto& [key, value] : meta.items()) {
            // Values are turned into text whatever their JSON type, so a number in the metadata is
            // written back as a string by the next toJson.
            metadata.insert(jsonText(key), textForm(value));
        }
    }
    const Json& stamp = jsonMember(json, "hlc");
    return {.version = integer(json, "version", 1),
            .id = text(json, "id"),
            .projectId = text(json, "projectId"),
            .orgId = text(json, "orgId"),
            .kind = uploadKindFromCode(text(json, "kind")),
            .objectPath = text(json, "objectPath"),
            .objectSha256 = text(json, "objectSha256"),
            .objectSizeBytes = integer(json, "objectSizeBytes"),
            .hlc = stamp.is_object() ? std::make_optional(HlcTimestamp::fromJson(stamp))
                                     : std::nullopt,
            .metadata = std::move(metadata),
            .status = uploadStatusFromCode(text(json, "status")),
            .attemptCount = integer(json, "attemptCount"),
            .createdAt = time(json, "createdAt"),
            .updatedAt = time(json, "updatedAt"),
            .nextAttemptAt = time(json, "nextAttemptAt"),
            .lastError = text(json, "lastError")};
}

} // namespace orvel
