/*
 * Keeps the segments of a take laid end to end and edits them by changing trims, splitting entries
 * and marking them deleted. A change ends in layOut(), which recomputes each start from the order
 * of the list; position lookups, overlap tests and the total length rely on those starts. cut()
 * first moves its range onto AAC frames, while insert() takes the position as given and only
 * avoids slivers.
 */
#include "models/recording/edit_list.h"

#include "utils/literals.h"

#include <algorithm>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

microseconds endOf(const AudioSegment& segment) {
    return segment.start + segment.effectiveDuration();
}

// Ranges that merely touch do not overlap. An empty range inside a segment would pass this test,
// so callers rule it out first.
bool overlaps(const AudioSegment& segment, TimeRange range) {
    return segment.isActive() && segment.start < range.end && range.start < endOf(segment);
}

bool isSliver(microseconds length) {
    return samplesIn(length) < samplesPerAacFrame;
}

AudioSegment partBefore(AudioSegment segment, microseconds position) {
    segment.trimEnd += std::max(0us, endOf(segment) - position);
    return segment;
}

// The start and the trim move by the same amount, so the end on the timeline stays where it was.
// That lets slice() apply this after partBefore().
AudioSegment partFrom(AudioSegment segment, microseconds position) {
    const auto dropped = std::max(0us, position - segment.start);
    segment.trimStart += dropped;
    segment.start += dropped;
    return segment;
}

AudioSegment withSuffix(AudioSegment segment, QLatin1StringView suffix) {
    segment.id += suffix;
    return segment;
}

/// What stays of a segment that the range overlaps.
QList<AudioSegment> remainsAfterCut(AudioSegment segment, TimeRange range) {
    const bool keepsHead = segment.start < range.start;
    const bool keepsTail = range.end < endOf(segment);
    // Cutting 4 s to 6 s out of an untrimmed 10 s segment at zero leaves one part with trimEnd 6 s
    // and one with trimStart 6 s. The suffixes keep their ids apart.
    if (keepsHead && keepsTail) {
        return {withSuffix(partBefore(segment, range.start), "_cut_a"_L1),
                withSuffix(partFrom(segment, range.end), "_cut_b"_L1)};
    }
    if (keepsHead) {
        return {partBefore(segment, range.start)};
    }
    if (keepsTail) {
        return {partFrom(segment, range.end)};
    }
    // A segment that is covered whole stays in the list with its trims unchanged, so segments()
    // still returns it.
    segment.isDeleted = true;
    return {segment};
}

} // namespace

EditList::EditList(QList<AudioSegment> segments) : _segments(std::move(segments)) {
    layOut();
}

QList<AudioSegment> EditList::activeSegments() const {
    QList<AudioSegment> active;
    std::ranges::copy_if(_segments, std::back_inserter(active), &AudioSegment::isActive);
    return active;
}

microseconds EditList::totalDuration() const {
    if (_segments.isEmpty()) {
        return 0us;
    }
    const auto& last = _segments.last();
    // layOut() gives an inactive segment the position reached so far, which at the end of the list
    // is the total.
    return last.isActive() ? endOf(last) : last.start;
}

TimeRange EditList::snapped(TimeRange range) const {
    return {snapped(range.start), snapped(range.end)};
}

QList<AudioSegment> EditList::slice(TimeRange range) const {
    QList<AudioSegment> parts;
    for (const auto& segment : _segments) {
        if (range.length() > 0us && overlaps(segment, range)) {
            parts.append(partFrom(partBefore(segment, range.end), range.start));
        }
    }
    return parts;
}

void EditList::append(AudioSegment segment) {
    _segments.append(std::move(segment));
    layOut();
}

void EditList::insert(AudioSegment segment, microseconds position) {
    position = std::max(0us, position);
    qsizetype index = indexAt(position);
    // Less than a frame from the host's start, the new segment goes in front of it; less than a
    // frame from its end, right behind it. Only in between is the host split.
    if (index < _segments.size() && !isSliver(position - _segments[index].start)) {
        // This has to be a copy: the first half overwrites the entry before the second half is
        // made from the whole.
        const AudioSegment host = _segments[index];
        if (!isSliver(endOf(host) - position)) {
            _segments[index] = withSuffix(partBefore(host, position), "_split_a"_L1);
            _segments.insert(index + 1, withSuffix(partFrom(host, position), "_split_b"_L1));
        }
        ++index;
    }
    _segments.insert(index, std::move(segment));
    layOut();
}

std::optional<TimeRange> EditList::cut(TimeRange range) {
    const TimeRange removed = snapped(range);
    // A short range can snap to a single point: 100 000 to 105 000 microseconds in an untrimmed
    // segment at zero both become 106 667, and nothing is cut.
    if (range.length() <= 0us || removed.length() <= 0us) {
        return std::nullopt;
    }
    QList<AudioSegment> remaining;
    for (const auto& segment : std::as_const(_segments)) {
        remaining +=
            overlaps(segment, removed) ? remainsAfterCut(segment, removed) : QList{segment};
    }
    _segments = std::move(remaining);
    layOut();
    return removed;
}

qsizetype EditList::indexAt(microseconds position) const {
    const auto found = std::ranges::find_if(_segments, [position](const auto& segment) {
        return segment.isActive() && position < endOf(segment);
    });
    return found - _segments.begin();
}

microseconds EditList::snapped(microseconds position) const {
    const qsizetype index = indexAt(position);
    if (index == _segments.size()) {
        return totalDuration();
    }
    const AudioSegment& segment = _segments[index];
    const auto before = position - segment.start;
    const auto after = endOf(segment) - position;

    // Frames count from the start of the file, so the trim is added here and taken off again
    // below. With no trim and a start of zero, 100 000 microseconds is sample 4800, which rounds
    // to frame 5, or sample 5120.
    const qint64 frame =
        (samplesIn(segment.trimStart + before) + samplesPerAacFrame / 2) / samplesPerAacFrame;
    const auto onFrame =
        segment.start + durationOfSamples(frame * samplesPerAacFrame) - segment.trimStart;
    // When the position or its frame lies within a frame of either edge, the nearer edge is taken.
    // A position before zero gives a negative distance and lands on the start.
    if (isSliver(std::min({before, after, onFrame - segment.start, endOf(segment) - onFrame}))) {
        return before <= after ? segment.start : endOf(segment);
    }
    return onFrame;
}

void EditList::layOut() {
    microseconds position{};
    for (auto& segment : _segments) {
        segment.start = position;
        if (segment.isActive()) {
            position += segment.effectiveDuration();
        }
    }
}

QList<TimeRange> savedRangesOf(const QList<AudioSegment>& segments) {
    QList<TimeRange> ranges;
    microseconds position{};
    for (const auto& segment : segments) {
        const TimeRange heard = segment.heardRange();
        for (const TimeRange& saved : segment.savedRanges) {
            // Saved ranges are in file time, so they are cut to the heard part and then shifted.
            // With the first 2 s trimmed and the segment at 20 s, a saved range of 0 to 5 s
            // becomes 20 to 23 s.
            const TimeRange range{position + std::max(saved.start, heard.start) - heard.start,
                                  position + std::min(saved.end, heard.end) - heard.start};
            if (range.length() <= 0us) {
                continue;
            }
            // Ranges that meet exactly become one, so a saved stretch split over two neighbouring
            // segments comes out whole.
            if (!ranges.isEmpty() && ranges.last().end == range.start) {
                ranges.last().end = range.end;
            } else {
                ranges.append(range);
            }
        }
        position += heard.length();
    }
    return ranges;
}

} // namespace orvel
