#pragma once

#include "models/recording/audio_segment.h"

#include <optional>

namespace orvel {

/// The segments of a take in order. Edits only change trims and order; no audio is rewritten.
class EditList {
public:
    EditList() = default;
    explicit EditList(QList<AudioSegment> segments);

    /// Deleted segments included.
    [[nodiscard]] const QList<AudioSegment>& segments() const { return _segments; }
    [[nodiscard]] QList<AudioSegment> activeSegments() const;
    [[nodiscard]] std::chrono::microseconds totalDuration() const;

    /// The range that `cut` would remove: on whole AAC frames, and leaving no unplayable sliver.
    [[nodiscard]] TimeRange snapped(TimeRange range) const;
    /// The active segments that the range touches, trimmed to it.
    [[nodiscard]] QList<AudioSegment> slice(TimeRange range) const;

    void append(AudioSegment segment);
    /// Splits the segment at the position around the new one, unless that would leave a sliver.
    void insert(AudioSegment segment, std::chrono::microseconds position);
    /// What was removed, on the timeline before the cut; none when nothing was.
    std::optional<TimeRange> cut(TimeRange range);

    bool operator==(const EditList&) const = default;

private:
    /// The index of the active segment that holds the position; the size when none does.
    [[nodiscard]] qsizetype indexAt(std::chrono::microseconds position) const;
    [[nodiscard]] std::chrono::microseconds snapped(std::chrono::microseconds position) const;
    void layOut();

    QList<AudioSegment> _segments;
};

/// The stretches of the audio that the segments make, one after the other, that come from a saved
/// take.
[[nodiscard]] QList<TimeRange> savedRangesOf(const QList<AudioSegment>& segments);

} // namespace orvel
