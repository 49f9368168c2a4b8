/*
 * Turns waveform gestures into changes of the session's timeline: cursor, selection, and the
 * positions of verse markers and term marks. A drag calls its method again for each new position,
 * addressing the item by index, and drop ends it by sorting both lists. OpenSessionMarker is told
 * when dragging starts and stops.
 */
#include "services/recorder/waveform_gestures.h"

#include "models/term_marks/term_mark_edits.h"
#include "models/timeline/verse_selection.h"
#include "services/recorder/open_session_marker.h"
#include "services/recorder/recorder_session.h"

namespace orvel {

void WaveformGestures::tap(Duration position) {
    _session.changeTimeline([position](TakeTimeline& timeline) {
        timeline.clearSelection();
        timeline.placeCursor(position);
    });
}

void WaveformGestures::hold(Duration position) {
    const TakeTimeline& before = _session.timeline();
    const auto held = resolveWaveformHold(before.verseMarkers, _session.totalDuration(),
                                          before.heldVerse, position);
    // The hold resolves to a cursor, a selection or neither; with neither, the timeline stays as
    // it is.
    if (held.cursor) {
        tap(*held.cursor);
    } else if (held.selection) {
        _session.changeTimeline([&held](TakeTimeline& timeline) {
            timeline.select(*held.selection);
            timeline.heldVerse = held.verseAnchor;
        });
        emit _session.revealRequested(held.selection->start);
    }
}

void WaveformGestures::dragSelection(Duration first, Duration second) {
    _session.changeTimeline([&](TakeTimeline& timeline) {
        // A drag may run backwards: from 8 s to 3 s it selects 3 s to 8 s.
        timeline.select({std::min(first, second), std::max(first, second)});
    });
}

void WaveformGestures::dragVerseMarker(int index, qint64 positionMs) {
    if (_session.refusesLaneEdit() || index >= _session.timeline().verseMarkers.size()) {
        return;
    }
    _marker.setDragging(true);
    _session.changeTimeline(
        [&](TakeTimeline& timeline) { timeline.verseMarkers[index].positionMs = positionMs; });
}

void WaveformGestures::dragTermMark(int index, qint64 positionMs) {
    if (_session.refusesLaneEdit()) {
        return;
    }
    _marker.setDragging(true);
    _session.changeTimeline([&](TakeTimeline& timeline) {
        timeline.terms.marks = moveTermMark(timeline.terms.marks, index, positionMs);
    });
}

void WaveformGestures::drop() {
    _session.changeTimeline([](TakeTimeline& timeline) {
        // Drags can carry an item past its neighbours, so order is restored here. The stable sort
        // keeps term marks at equal positions in their previous order. Dragging is switched off
        // only after the sorted lists are in place.
        timeline.verseMarkers = sortedByPosition(timeline.verseMarkers);
        std::ranges::stable_sort(timeline.terms.marks, {}, &TakeTermMark::positionMs);
    });
    _marker.setDragging(false);
}

} // namespace orvel
