/*
 * Turns entries of the cache manifest into records and back. An entry is refused only when it is
 * not an object or lacks its address or path; a bad size or time falls back to a default instead.
 */
#include "models/content/cache_entry.h"

#include "models/content/catalog_entry.h"

#include "utils/json_record.h"

namespace orvel {
namespace {

constexpr Timestamp localEpoch = Timestamp::fromMicroseconds(0, Timestamp::Zone::local);

// A time that is missing, not text or unreadable becomes the epoch, so the entry itself is kept.
Timestamp timeOrEpoch(const JsonReader& reader, JsonReader::Key key, TimestampReader& times) {
    const auto text = reader.tryGet<QString>(key);
    const auto time = text ? times.tryParse(*text) : std::nullopt;
    return time.value_or(localEpoch);
}

} // namespace

std::optional<CacheEntry> CacheEntry::tryParse(const Json& json) {
    TimestampReader times;
    return tryParse(json, times);
}

std::optional<CacheEntry> CacheEntry::tryParse(const Json& json, TimestampReader& times) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const JsonReader reader(json);
    const auto url = reader.tryGet<QString>("url");
    const auto localPath = reader.tryGet<QString>("local_path");
    if (!url || !localPath) {
        return std::nullopt;
    }
    // A size outside the range from 0 to `highestContentByteCount`, which is 2^40, becomes 0
    // rather than costing the entry.
    return CacheEntry{.url = *url,
                      .localPath = *localPath,
                      .sizeBytes =
                          reader
                              .outsideInteger("size_bytes", {.lowest = 0,
                                                             .highest = highestContentByteCount,
                                                             .truncatesFractions = false,
                                                             .readsText = false})
                              .value_or(0),
                      .cachedAt = timeOrEpoch(reader, "cached_at", times),
                      .lastAccessedAt = timeOrEpoch(reader, "last_accessed_at", times),
                      .pinned = reader.lenient<bool>("pinned")};
}

// The path is written as it stands in the record, so a caller that keeps it absolute in memory
// must make it relative before this call. Both times are turned to local time first, the zone that
// `localEpoch` has too.
Json CacheEntry::toJson() const {
    return JsonWriter()
        .set("url", url)
        .set("local_path", localPath)
        .set("size_bytes", sizeBytes)
        .set("cached_at", cachedAt.toLocal().toIso8601())
        .set("last_accessed_at", lastAccessedAt.toLocal().toIso8601())
        .set("pinned", pinned)
        .take();
}

} // namespace orvel
