/*
 * Converts progress records to and from JSON, one function pair per struct. The project-level pair
 * calls the passage-level pair for each row, and optional times pass through the helpers in
 * backup_json. Writing puts down every field; reading accepts gaps in places but needs an object
 * at both levels. The key strings are the only link between writer and reader, so a renamed key
 * must change in both.
 */
#include "services/backup/records/progress_inventory.h"

#include "services/backup/records/backup_json.h"
#include "utils/json.h"

namespace orvel {

Json ProgressPassageInventory::toJson() const {
    Json json = Json::object();
    json["pericopeId"] = pericopeId;
    json["indexReference"] = indexReference;
    json["displayLabel"] = displayLabel;
    json["hasRecording"] = hasRecording;
    json["recordingCount"] = recordingCount;
    json["publishedRecordingId"] = publishedRecordingId;
    json["durationMs"] = durationMs;
    json["workflowStatus"] = workflowStatus;
    json["commentCount"] = commentCount;
    json["lastUpdatedAt"] = backup_json::timeValue(lastUpdatedAt);
    return json;
}

ProgressPassageInventory ProgressPassageInventory::fromJson(const Json& json) {
    using namespace backup_json;
    requireObject(json);
    // The default below depends on the member being null, not on this text being empty, so only a
    // null status turns into "draft".
    const QString status = text(json, "workflowStatus");
    return {.pericopeId = text(json, "pericopeId"),
            .indexReference = text(json, "indexReference"),
            .displayLabel = text(json, "displayLabel"),
            .hasRecording = boolean(json, "hasRecording"),
            .recordingCount = integer(json, "recordingCount"),
            .publishedRecordingId = text(json, "publishedRecordingId"),
            .durationMs = integer(json, "durationMs"),
            .workflowStatus =
                jsonMember(json, "workflowStatus").is_null() ? QStringLiteral("draft") : status,
            .commentCount = integer(json, "commentCount"),
            .lastUpdatedAt = time(json, "lastUpdatedAt")};
}

Json ProgressInventory::toJson() const {
    // Starting from an explicit array makes a project without passages write [] instead of null.
    // Rows keep the order of the list.
    Json rows = Json::array();
    for (const ProgressPassageInventory& passage : passages) {
        rows.push_back(passage.toJson());
    }
    Json json = Json::object();
    json["version"] = version;
    json["projectId"] = projectId;
    json["orgId"] = orgId;
    json["computedAt"] = backup_json::timeValue(computedAt);
    json["lastActivityAt"] = backup_json::timeValue(lastActivityAt);
    json["recordingCount"] = recordingCount;
    json["commentCount"] = commentCount;
    json["passages"] = std::move(rows);
    return json;
}

// The totals are taken as stored and not recounted: a recordingCount of 5 beside three passages
// stays 5.
ProgressInventory ProgressInventory::fromJson(const Json& json) {
    using namespace backup_json;
    requireObject(json);
    QList<ProgressPassageInventory> passages;
    // Anything but an array counts as no passages, yet one bad row inside an array throws and
    // fails the whole inventory.
    if (const Json& rows = jsonMember(json, "passages"); rows.is_array()) {
        for (const Json& row : rows) {
            passages.append(ProgressPassageInventory::fromJson(row));
        }
    }
    return {.version = integer(json, "version", 1),
            .projectId = text(json, "projectId"),
            .orgId = text(json, "orgId"),
            .computedAt = time(json, "computedAt"),
            .lastActivityAt = time(json, "lastActivityAt"),
            .recordingCount = integer(json, "recordingCount"),
            .commentCount = integer(json, "commentCount"),
            .passages = std::move(passages)};
}

} // namespace orvel
