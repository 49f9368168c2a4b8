/*
 * Reads the assistant's progress summary, and stores and reloads the last one with its time,
 * staleness key and language.
 */
#include "models/assist/progress_summary.h"

#include "utils/json_record.h"

namespace orvel {

ProgressSummary ProgressSummary::fromJson(const Json& json) {
    const JsonReader in(json);
    return {.narrative = in.get<QString>("narrative"), .flags = in.get<QStringList>("flags")};
}

Json ProgressSummaryCacheEntry::toJson() const {
    return JsonWriter()
        .set("narrative", narrative)
        .set("flags", flags)
        .set("checkedAt", checkedAt)
        .set("stalenessKey", stalenessKey)
        .set("language", language)
        .take();
}

// Flags are decoded item by item, so an unreadable one need not cost the others. An unreadable
// time becomes the unknown timestamp, not the present, which would make an old summary look new.
ProgressSummaryCacheEntry ProgressSummaryCacheEntry::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .narrative = in.get<QString>("narrative"),
        .flags = decodeValidItems<QString>(in.array("flags")),
        .checkedAt = in.timeIfValid("checkedAt").value_or(unknownTimestamp.toLocal()),
        .stalenessKey = in.get<QString>("stalenessKey"),
        .language = in.get<QString>("language"),
    };
}

} // namespace orvel
