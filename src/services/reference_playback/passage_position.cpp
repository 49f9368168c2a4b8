/*
 * Turns a position inside one chapter file into the passage's next step; the end of a previewed
 * stretch is checked before the end of the file and so wins.
 */
#include "services/reference_playback/passage_position.h"

#include <algorithm>

namespace orvel {

PassagePositionStep passagePositionStep(const PassageTimeline& timeline, int segment, qint64 fileMs,
                                        const std::optional<VerseWindow>& preview) {
    using Kind = PassagePositionStep::Kind;
    if (timeline.isEmpty()) {
        return {};
    }
    // With 3 segments, 5 becomes 2 and -1 becomes 0; the empty check above keeps the upper bound
    // from being -1.
    const int playing = std::clamp(segment, 0, timeline.segmentCount() - 1);
    const auto passageMs = timeline.passageTimeAt(playing, fileMs);
    if (!passageMs) {
        return {};
    }
    if (preview && *passageMs >= preview->endMs) {
        return {Kind::finishPreview, *passageMs};
    }
    // A file of unknown length ends only as the engine says it has.
    if (timeline.isOpenEnded(playing) || fileMs < timeline.segmentEndMs(playing)) {
        return {Kind::show, *passageMs};
    }
    return {playing + 1 < timeline.segmentCount() ? Kind::nextFile : Kind::end, *passageMs};
}

} // namespace orvel
