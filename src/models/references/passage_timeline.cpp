/*
 * Converts between time in a passage and positions in its audio files, and finds verses on a
 * spoken timeline. The constructor lays the segments end to end; one whose end does not lie after
 * its start has zero length until setFileLength supplies its file's length and shifts what
 * follows. Until then, locate and passageTimeAt let such a segment run on without an upper limit.
 * The free functions at the end work on verse markers instead, and turn them into offsets to look
 * up verse windows.
 */
#include "models/references/passage_timeline.h"

#include "models/references/verse_window.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

qint64 toMs(double seconds) {
    return std::llround(seconds * 1000);
}

} // namespace

PassageTimeline::PassageTimeline(const ScripturePassage& passage) {
    _segments.reserve(passage.audioSegments.size());
    qint64 offset = 0;
    // Summed in seconds as the passage's own total is, from the segments whose end is known.
    double totalMs = 0;
    for (const ScriptureAudioSegment& segment : passage.audioSegments) {
        Segment entry{segment.audioUrl, toMs(segment.startSeconds), toMs(segment.endSeconds),
                      offset};
        // Compared after rounding, so a segment that rounds to no length at all is also taken to
        // run to the end of its file.
        if (entry.endMs <= entry.startMs) {
            entry.endMs = entry.startMs;
            entry.toFileEnd = true;
            entry.lengthKnown = false;
        } else {
            // An open segment skips this step, so the next one starts at the same offset for now.
            offset += std::llround((segment.endSeconds - segment.startSeconds) * 1000);
            totalMs += (segment.endSeconds - segment.startSeconds) * 1000;
        }
        _segments.append(std::move(entry));
    }
    // Rounded only once: three segments of 1.0004 s total 3,001 ms, while their offsets advance by
    // 1,000 ms each.
    _totalMs = std::llround(totalMs);
}

bool PassageTimeline::isOpenEnded(int segment) const {
    return segment >= 0 && segment < _segments.size() && !_segments[segment].lengthKnown;
}

void PassageTimeline::setFileLength(const QString& url, qint64 fileMs) {
    qint64 moved = 0;
    for (Segment& segment : _segments) {
        // Applied before the segment's own growth is added, since a segment's new length moves
        // only those after it.
        segment.offsetMs += moved;
        if (segment.toFileEnd && segment.url == url) {
            const qint64 endMs = std::max(fileMs, segment.startMs);
            // Adds the difference from the current end, so a repeated call with another length
            // corrects the earlier one. A segment from 1,000 ms in a file of 61,000 ms first grows
            // by 60,000, and a follower at 5,000 moves to 65,000.
            moved += endMs - segment.endMs;
            _totalMs += endMs - segment.endMs;
            segment.endMs = endMs;
            segment.lengthKnown = true;
        }
    }
}

qint64 PassageTimeline::segmentLengthMs(int segment) const {
    // The index is not checked here, so callers must pass a valid one.
    return std::max<qint64>(_segments[segment].endMs - _segments[segment].startMs, 0);
}

qint64 PassageTimeline::segmentStartOffsetMs(int segment) const {
    if (segment < 0 || segment >= _segments.size()) {
        return 0;
    }
    return _segments[segment].offsetMs;
}

qint64 PassageTimeline::clamped(qint64 passageMs) const {
    // While one length is missing the total is only a lower bound, so just negative times are
    // corrected.
    if (!std::ranges::all_of(_segments, &Segment::lengthKnown)) {
        return std::max<qint64>(passageMs, 0);
    }
    return std::clamp<qint64>(passageMs, 0, std::max<qint64>(_totalMs, 0));
}

std::optional<PassageTimeline::FilePosition> PassageTimeline::locate(qint64 passageMs) const {
    if (_segments.isEmpty()) {
        return std::nullopt;
    }
    const qint64 target = clamped(passageMs);
    // Reached only while a segment is open, because clamped() otherwise stops at the total; the
    // search below therefore always finds one.
    if (target > _totalMs) {
        const auto open = std::ranges::find(_segments, false, &Segment::lengthKnown);
        // With a known total of 8,000, an open segment at offset 5,000 and file start 0, time
        // 9,000 lies at 4,000 in that file.
        return FilePosition{int(open - _segments.begin()), open->startMs + target - open->offsetMs};
    }
    // The first segment whose end lies beyond the target, else the last one.
    const auto found = std::upper_bound(_segments.begin(), _segments.end(), target,
                                        [this](qint64 ms, const Segment& segment) {
                                            // The comparison needs the segment's length, so its
                                            // index is worked out from its address in the list.
                                            // Segments of zero length never end beyond the target
                                            // and are passed over.
                                            const auto index = int(&segment - _segments.data());
                                            return ms < segment.offsetMs + segmentLengthMs(index);
                                        });
    const int index =
        found == _segments.end() ? int(_segments.size()) - 1 : int(found - _segments.begin());
    // The total may exceed the summed lengths by rounding, so the place is held within the
    // segment.
    const qint64 inside =
        std::clamp<qint64>(target - _segments[index].offsetMs, 0, segmentLengthMs(index));
    return FilePosition{index, _segments[index].startMs + inside};
}

std::optional<qint64> PassageTimeline::passageTimeAt(int segment, qint64 fileMs) const {
    if (_segments.isEmpty()) {
        return std::nullopt;
    }
    const int index = std::clamp(segment, 0, int(_segments.size()) - 1);
    const Segment& entry = _segments[index];
    // For a segment from 10,000 to 20,000 ms at offset 5,000, position 9,800 is within the margin
    // and gives 5,000, while 9,700 gives none.
    if (fileMs < entry.startMs - foreignPositionMarginMs) {
        return std::nullopt;
    }
    // No upper check is possible before the file's length is known.
    if (!entry.lengthKnown) {
        return entry.offsetMs + std::max<qint64>(fileMs - entry.startMs, 0);
    }
    if (fileMs > entry.endMs + foreignPositionMarginMs) {
        return std::nullopt;
    }
    const qint64 inside = std::clamp<qint64>(fileMs - entry.startMs, 0, segmentLengthMs(index));
    return std::clamp<qint64>(entry.offsetMs + inside, 0, std::max<qint64>(_totalMs, 0));
}

QList<qint64> verseMarkerOffsets(const QList<VerseMarker>& markers) {
    QList<qint64> offsets;
    offsets.reserve(markers.size());
    for (const VerseMarker& marker : markers) {
        offsets.append(marker.offsetMs);
    }
    return offsets;
}

qint64 remapScriptureTtsPosition(const ScriptureTtsTimeline& before,
                                 const ScriptureTtsTimeline& after, qint64 ms) {
    const qint64 oldTotal = before.duration.count();
    const qint64 newTotal = after.duration.count();
    if (oldTotal <= 0 || newTotal <= 0) {
        return 0;
    }
    const auto oldWindow = verseWindowAtOffsets(verseMarkerOffsets(before.markers), ms, oldTotal);
    // Outside the verses there is no proportion to keep, so the time itself is kept, within the
    // new length.
    if (!oldWindow) {
        return std::clamp<qint64>(ms, 0, newTotal);
    }
    const auto newWindow =
        verseWindowForIndex(verseMarkerOffsets(after.markers), oldWindow->index, newTotal);
    if (!newWindow) {
        return 0;
    }
    const qint64 oldLength = oldWindow->endMs - oldWindow->startMs;
    // A verse without length would make the division below fail.
    if (oldLength < 1) {
        return newWindow->startMs;
    }
    // At 5,000 in a verse from 4,000 to 8,000 the share is 0.25; if the verse now runs from 2,000
    // to 4,000, the result is 2,500.
    const double share = double(ms - oldWindow->startMs) / double(oldLength);
    const qint64 mapped =
        newWindow->startMs + std::llround(double(newWindow->endMs - newWindow->startMs) * share);
    return std::clamp<qint64>(mapped, 0, newTotal);
}

std::optional<SpokenVerse> nextSpokenVerse(const ScriptureTtsTimeline& timeline, int index,
                                           const std::optional<VerseWindow>& preview) {
    const QList<qint64> offsets = verseMarkerOffsets(timeline.markers);
    const qint64 total = timeline.duration.count();
    for (int verse = std::max(index, 0); verse < offsets.size(); ++verse) {
        const auto window = verseWindowForIndex(offsets, verse, total);
        // Verses are in order, so once one starts at or after the preview's end, no later one can
        // qualify.
        if (window && preview && window->startMs >= preview->endMs) {
            break;
        }
        QString text = ScripturePassage::stripVerseLabel(timeline.markers[verse].text);
        if (window && !text.isEmpty()) {
            return SpokenVerse{*window, std::move(text)};
        }
    }
    return std::nullopt;
}

std::optional<VerseWindow> spokenVerseWindowAt(const ScriptureTtsTimeline& timeline, qint64 ms,
                                               const std::optional<VerseWindow>& preview) {
    const qint64 total = timeline.duration.count();
    if (timeline.markers.isEmpty() || total <= 0) {
        return std::nullopt;
    }
    qint64 target = std::clamp<qint64>(ms, 0, total);
    if (preview) {
        // The end is exclusive: with a preview from 3,000 to 6,000, a seek to 6,000 becomes 5,999
        // and stays in its last verse. The inner maximum keeps the bounds in order for an empty
        // preview.
        target = std::clamp<qint64>(target, preview->startMs,
                                    std::max(preview->startMs, preview->endMs - 1));
    }
    return verseWindowAtOffsets(verseMarkerOffsets(timeline.markers), target, total);
}

} // namespace orvel
