/*
 * Orders backup events by wall time, then counter, then node id, and issues new stamps that keep
 * rising when the system clock stands still or steps back. The service remembers the last stamp,
 * which may come from a stored state, and each `next` builds on it. The JSON form lets a stamp
 * outlive the service that issued it.
 */
#include "services/backup/records/hlc_timestamp.h"

#include "services/backup/records/backup_errors.h"
#include "services/backup/records/backup_json.h"
#include "utils/clock.h"
#include "utils/json.h"

#include <QHash>

#include <limits>

namespace orvel {

Json HlcTimestamp::toJson() const {
    Json json = Json::object();
    json["wallTime"] = wallTime.toUtc().toIso8601();
    json["counter"] = counter;
    json["nodeId"] = nodeId;
    return json;
}

// A missing or unreadable `wallTime` gives a default `Timestamp` and a missing counter gives 0;
// only a value that is no object or a `nodeId` of another type throws.
HlcTimestamp HlcTimestamp::fromJson(const Json& json) {
    backup_json::requireObject(json);
    return {.wallTime = backup_json::time(json, "wallTime").value_or(Timestamp()),
            .counter = backup_json::integer(json, "counter"),
            .nodeId = backup_json::text(json, "nodeId")};
}

// Compares instants as microseconds, then the counter, and the node id only to break a tie: at one
// wall time, counter 2 on node "a" comes after counter 1 on node "b".
std::strong_ordering HlcTimestamp::compareTo(const HlcTimestamp& other) const {
    if (const auto order =
            wallTime.microsecondsSinceEpoch() <=> other.wallTime.microsecondsSinceEpoch();
        order != 0) {
        return order;
    }
    if (const auto order = counter <=> other.counter; order != 0) {
        return order;
    }
    const int byText = QString::compare(nodeId, other.nodeId, Qt::CaseSensitive);
    return byText < 0 ? std::strong_ordering::less
                      : (byText > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

QString HlcTimestamp::toString() const {
    const QString written = wallTime.toUtc().toIso8601();
    // The node id is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("HlcTimestamp(%1, %2, %3)")
        .arg(QString(written).replace(u'T', u' '))
        .arg(counter)
        .arg(nodeId);
}

// Uses the same three parts as `compareTo`, so stamps that compare equal also hash alike.
size_t qHash(const HlcTimestamp& stamp, size_t seed) {
    return qHashMulti(seed, stamp.wallTime.microsecondsSinceEpoch(), stamp.counter, stamp.nodeId);
}

ManagedCloudBackupHlcService::ManagedCloudBackupHlcService(std::optional<HlcTimestamp> last,
                                                           QString nodeId, const Clock& clock)
    : _last(std::move(last)), _nodeId(std::move(nodeId)), _clock(clock) {
    // Tests the member, because the parameter has already been moved from.
    if (_nodeId.isEmpty()) {
        throw CloudBackupArgumentError(QStringLiteral("nodeId"),
                                       QStringLiteral("must not be empty"));
    }
}

HlcTimestamp ManagedCloudBackupHlcService::next() {
    const Timestamp now = _clock.nowUtc();
    HlcTimestamp stamp{.wallTime = now, .counter = 0, .nodeId = _nodeId};
    // An equal time counts as not later, so two calls within one microsecond differ by counter.
    // With a last stamp of 10:00:00 and counter 3, a clock at 09:59:59 gives 10:00:00 and counter
    // 4, while 10:00:01 gives that time and counter 0.
    if (_last && !(now > _last->wallTime)) {
        // A stored stamp may carry any counter. One that cannot grow moves on to the next
        // microsecond, which still orders after it.
        stamp.wallTime = _last->wallTime.toUtc();
        if (_last->counter < std::numeric_limits<qint64>::max()) {
            stamp.counter = _last->counter + 1;
        } else {
            stamp.wallTime = stamp.wallTime + std::chrono::microseconds(1);
        }
    }
    // Must be stored before returning, or the next call could issue the same stamp again.
    _last = stamp;
    return stamp;
}

} // namespace orvel
