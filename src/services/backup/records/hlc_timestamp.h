#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QString>

#include <compare>

namespace orvel {

class Clock;

/// A hybrid logical clock stamp: stamps issued from one seed never go backwards, even while the
/// wall clock stands still or is set back.
struct HlcTimestamp {
    /// Held in UTC.
    Timestamp wallTime;
    qint64 counter = 0;
    /// The fingerprint of the identity that issued it.
    QString nodeId;

    [[nodiscard]] Json toJson() const;
    /// A missing or unreadable wall time is the epoch. Throws `JsonError` for a node id that is
    /// not text or a value that is no object.
    [[nodiscard]] static HlcTimestamp fromJson(const Json& json);

    /// Wall time, then counter, then node id by code unit.
    [[nodiscard]] std::strong_ordering compareTo(const HlcTimestamp& other) const;
    bool operator==(const HlcTimestamp& other) const {
        return compareTo(other) == std::strong_ordering::equal;
    }

    /// "HlcTimestamp(2025-03-01 08:15:00.000Z, 0, node)".
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] size_t qHash(const HlcTimestamp& stamp, size_t seed = 0);

/// Issues the stamps of one identity, from the last stamp that a project's backup saved.
class ManagedCloudBackupHlcService {
public:
    /// Refuses an empty node id.
    ManagedCloudBackupHlcService(std::optional<HlcTimestamp> last, QString nodeId,
                                 const Clock& clock);

    [[nodiscard]] HlcTimestamp next();

private:
    std::optional<HlcTimestamp> _last;
    QString _nodeId;
    const Clock& _clock;
};

} // namespace orvel
