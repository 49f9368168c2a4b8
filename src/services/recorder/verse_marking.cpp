/*
 * Places, finds, ranges and removes verse markers on the session's timeline. A tap ends in one of
 * three ways, depending on the range anchor and on whether the verse already has a marker. Edits
 * run inside the session's changeTimeline, after refusesLaneEdit has had its say. While the
 * timeline holds an insert, new markers go to the insert's own list, whereas lookups search
 * allMarkers.
 */
#include "services/recorder/verse_marking.h"

#include "models/timeline/verse_marker_edits.h"
#include "services/recorder/recorder_playback.h"

namespace orvel {
namespace {

/// The list whose positions count as the current stamp does.
VerseMarkers& markersBeingPlaced(TakeTimeline& timeline) {
    return timeline.insert ? timeline.insert->markers : timeline.verseMarkers;
}

} // namespace

VerseMarking::VerseMarking(RecorderSession& session, RecorderPlayback& playback)
    : _session(session),
      _playback(playback),
      _layout(VerseChipLayout::forPassage(session.options().indexReference,
                                          session.options().partCount)) {}

std::optional<int> VerseMarking::removableChipVerse() const {
    const auto verse = _session.chipSelection().verse;
    const auto marker = verse ? markerOf(*verse) : std::nullopt;
    const bool offered =
        marker && (_session.isCapturing() || _session.isCursorOn(marker->positionMs));
    return offered ? verse : std::nullopt;
}

void VerseMarking::handleVerseChipTap(int verse) {
    if (_session.isLoading()) {
        return;
    }
    if (const auto anchor = _session.verseRangeAnchor()) {
        completeVerseRange(*anchor, verse);
    } else if (const auto marker = markerOf(verse)) {
        goToVerseMarker(verse, *marker);
    } else {
        placeVerseMarker(verse);
    }
}

void VerseMarking::startVerseRange(int verse) {
    if (!_session.refusesLaneEdit()) {
        _session.setVerseRangeAnchor(verse);
        _session.dropChipSelection();
    }
}

void VerseMarking::cancelVerseRange() {
    _session.setVerseRangeAnchor(std::nullopt);
}

void VerseMarking::removeChipMarker(int verse) {
    if (_session.refusesLaneEdit()) {
        return;
    }
    // The selection goes even when the verse turns out to have no marker.
    _session.dropChipSelection();
    const auto marker = markerOf(verse);
    if (!marker) {
        return;
    }
    _session.setVerseRangeAnchor(std::nullopt);
    _session.changeTimeline([&marker](TakeTimeline& timeline) {
        // The lookup does not tell which list the marker came from, so the take's own list is
        // tried first and the insert's second. Without an insert both are the same list, and the
        // second try finds nothing.
        if (!timeline.verseMarkers.removeOne(*marker)) {
            markersBeingPlaced(timeline).removeOne(*marker);
        }
        timeline.clearSelection();
    });
    if (const auto cursor = _session.timeline().cursor; cursor && !_session.isCapturing()) {
        emit _session.revealRequested(*cursor);
    }
}

std::optional<TranslationVerseMarker> VerseMarking::markerOf(int verse) const {
    return markerForVerse(_session.timeline().allMarkers(), verse);
}

void VerseMarking::placeVerseMarker(int verse) {
    if (_session.refusesLaneEdit()) {
        return;
    }
    const qint64 stamp = _session.currentStampMs();
    _session.dropChipSelection();
    _session.changeTimeline([&](TakeTimeline& timeline) {
        VerseMarkers& markers = markersBeingPlaced(timeline);
        markers = sortedByPosition(applyVerseChipTap(markers, verse, stamp).markers);
    });
}

void VerseMarking::goToVerseMarker(int verse, const TranslationVerseMarker& marker) {
    if (_session.isCapturing()) {
        _session.selectChip({.verse = verse});
    } else {
        _playback.goToPosition(_session.cursorPositionFor(marker.positionMs), {.verse = verse});
    }
}

void VerseMarking::completeVerseRange(int anchor, int verse) {
    if (_session.refusesLaneEdit()) {
        return;
    }
    // From here the range is over, even if it cannot be applied below. A refused edit returns
    // earlier and keeps the anchor for another tap.
    _session.setVerseRangeAnchor(std::nullopt);
    const qint64 stamp = _session.currentStampMs();
    _session.changeTimeline([&](TakeTimeline& timeline) {
        VerseMarkers& markers = markersBeingPlaced(timeline);
        const auto applied = applyVerseRange(markers, anchor, verse, _layout, stamp);
        if (!applied) {
            return;
        }
        markers = sortedByPosition(applied->markers);
        // The new markers sit in the insert's list, so the take's own markers for these verses
        // would be duplicates. The range may be tapped backwards: anchor 7 and verse 4 clear 4 to
        // 7.
        if (timeline.insert) {
            timeline.verseMarkers = removeMarkersOverlapping(
                timeline.verseMarkers, std::min(anchor, verse), std::max(anchor, verse));
        }
    });
}

} // namespace orvel
