#pragma once

#include "models/recording/take_format.h"
#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>

namespace orvel {

/// From `start` up to, not including, `end`.
struct TimeRange {
    std::chrono::microseconds start{};
    std::chrono::microseconds end{};

    [[nodiscard]] std::chrono::microseconds length() const { return end - start; }

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static TimeRange fromJson(const Json& json);

    bool operator==(const TimeRange&) const = default;
};

enum class SegmentType { recording, insert };

/// Longer than any recording runs, and short enough that sums of such times, and their counts of
/// samples, still fit in a number.
inline constexpr std::chrono::microseconds longestSessionTime = std::chrono::hours(1000);

/// A recording's length as a record claims it, cut to what any recording can run: a peer's
/// record may claim any length.
[[nodiscard]] constexpr qint64 recordableDurationMs(qint64 durationMs) {
    return std::min<qint64>(
        durationMs,
        std::chrono::duration_cast<std::chrono::milliseconds>(longestSessionTime).count());
}

/// The id under which a pending take lists the file that is still being recorded.
inline constexpr QLatin1StringView liveSegmentId{"seg_live"};

/// One piece of a take: the part of an audio file that lies between two trims.
struct AudioSegment {
    QString id;
    QString filePath;
    /// Where it begins on the take's timeline.
    std::chrono::microseconds start{};
    /// The length of the whole file.
    std::chrono::microseconds duration{};
    SegmentType type = SegmentType::recording;
    Timestamp createdAt;
    bool isDeleted = false;
    int sampleRate = takeSampleRate;
    std::chrono::microseconds trimStart{};
    std::chrono::microseconds trimEnd{};
    /// The stretches of the file, in order, that come from a saved take. A merge leaves their
    /// loudness alone.
    QList<TimeRange> savedRanges;

    [[nodiscard]] std::chrono::microseconds effectiveDuration() const {
        return duration - trimStart - trimEnd;
    }
    [[nodiscard]] bool isActive() const { return !isDeleted && effectiveDuration().count() > 0; }
    /// The part of the file that is heard.
    [[nodiscard]] TimeRange heardRange() const { return {trimStart, duration - trimEnd}; }

    /// Times are stored in microseconds.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static AudioSegment fromJson(const Json& json);

    bool operator==(const AudioSegment&) const = default;
};

} // namespace orvel
