#pragma once

#include <QString>

#include <chrono>
#include <compare>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <unordered_map>

class QDateTime;

namespace orvel {

/// An instant to the microsecond that remembers whether it is held in UTC or in local time.
/// Ordering looks at the instant alone; `==` also at the zone. The default is the epoch in UTC.
class Timestamp {
public:
    enum class Zone : bool { utc, local };

    constexpr Timestamp() = default;

    [[nodiscard]] static constexpr Timestamp fromMicroseconds(qint64 sinceEpoch,
                                                              Zone zone = Zone::utc) {
        return {sinceEpoch, zone};
    }
    [[nodiscard]] static constexpr Timestamp fromMilliseconds(qint64 sinceEpoch,
                                                              Zone zone = Zone::utc) {
        return {sinceEpoch * 1000, zone};
    }
    [[nodiscard]] static Timestamp fromDateTime(const QDateTime& dateTime);

    /// Reads an ISO-8601 date with an optional time. "Z" or an offset gives UTC, neither gives a
    /// local time.
    [[nodiscard]] static std::optional<Timestamp> tryParse(const QString& text);
    /// The same of UTF-8 text. The form that `toIso8601` writes in UTC is read without
    /// converting the text first.
    [[nodiscard]] static std::optional<Timestamp> tryParseUtf8(std::string_view text);

    /// "2025-03-01T08:15:00.000", with microseconds when there are any and "Z" when in UTC.
    [[nodiscard]] QString toIso8601() const;
    /// For display and calendar fields, in the zone it is held in.
    [[nodiscard]] QDateTime toDateTime() const;

    [[nodiscard]] constexpr qint64 microsecondsSinceEpoch() const { return _microseconds; }
    [[nodiscard]] constexpr qint64 millisecondsSinceEpoch() const {
        using namespace std::chrono;
        return floor<milliseconds>(microseconds(_microseconds)).count();
    }

    [[nodiscard]] constexpr bool isUtc() const { return _zone == Zone::utc; }
    [[nodiscard]] constexpr Timestamp toUtc() const { return {_microseconds, Zone::utc}; }
    [[nodiscard]] constexpr Timestamp toLocal() const { return {_microseconds, Zone::local}; }

    [[nodiscard]] constexpr bool isSameInstant(Timestamp other) const {
        return _microseconds == other._microseconds;
    }

    constexpr bool operator==(const Timestamp&) const = default;
    constexpr std::weak_ordering operator<=>(const Timestamp& other) const {
        return _microseconds <=> other._microseconds;
    }

    constexpr Timestamp operator+(std::chrono::microseconds span) const {
        return {_microseconds + span.count(), _zone};
    }
    constexpr Timestamp operator-(std::chrono::microseconds span) const { return *this + -span; }
    constexpr std::chrono::microseconds operator-(Timestamp earlier) const {
        return std::chrono::microseconds(_microseconds - earlier._microseconds);
    }

private:
    constexpr Timestamp(qint64 microseconds, Zone zone)
        : _microseconds(microseconds), _zone(zone) {}

    qint64 _microseconds = 0;
    Zone _zone = Zone::utc;
};

/// What records hold for a time that was never known. It is not written back.
inline constexpr Timestamp unknownTimestamp{};

std::ostream& operator<<(std::ostream& stream, const Timestamp& time);

/// Reads many texts as `Timestamp::tryParse` does. Each local time costs the system a few
/// conversions, so the reader asks once for each second of the local clock that its texts name
/// and answers the others from what it learnt. Meant for one file at a time: a change of the
/// system's zone reaches only the readers made after it.
class TimestampReader {
public:
    [[nodiscard]] std::optional<Timestamp> tryParse(const QString& text);

private:
    /// From a second of the local clock to its offset from UTC, in seconds.
    std::unordered_map<qint64, qint64> _localOffsets;
};

} // namespace orvel
