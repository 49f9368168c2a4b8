#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QString>

namespace orvel {

/// One file of the content media cache and the address that it is a copy of.
struct CacheEntry {
    /// The canonical address.
    QString url;
    /// Absolute in memory; relative to the cache folder in the manifest.
    QString localPath;
    qint64 sizeBytes = 0;
    Timestamp cachedAt = Timestamp::fromMicroseconds(0, Timestamp::Zone::local);
    Timestamp lastAccessedAt = Timestamp::fromMicroseconds(0, Timestamp::Zone::local);
    /// Asked for by the user, so never evicted.
    bool pinned = false;

    /// None when the address or the path is missing or not text.
    [[nodiscard]] static std::optional<CacheEntry> tryParse(const Json& json);
    /// Through one reader for all the entries of a manifest, which holds thousands.
    [[nodiscard]] static std::optional<CacheEntry> tryParse(const Json& json,
                                                            TimestampReader& times);
    [[nodiscard]] Json toJson() const;

    bool operator==(const CacheEntry&) const = default;
};

} // namespace orvel
