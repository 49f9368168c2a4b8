/*
 * Keeps the markers, term marks, cursor and selection of the open take in step with edits of its
 * audio. Times arrive in microseconds and are turned into whole milliseconds for the marks; a cut
 * or an insert is then described once and applied to verse markers and term marks alike. A running
 * insert recording keeps its own markers on its own clock until commitInsertSession brings them
 * into the take. The free functions return new lists, and the methods of TakeTimeline store them.
 */
#include "services/recorder/take_timeline.h"

#include "models/term_marks/term_mark_edits.h"
#include "models/timeline/waveform_overlay.h"
#include "utils/literals.h"

#include <algorithm>

namespace orvel {
namespace {

// Both lists must move by the same insert, or a term mark could end up in a different verse.
void moveMarks(TakeTimeline& timeline, const TimelineInsert& insert) {
    timeline.verseMarkers = adjustVerseMarkersAfterInsert(timeline.verseMarkers, insert);
    timeline.terms.marks = adjustTermMarksAfterInsert(timeline.terms.marks, insert);
}

} // namespace

void TakeTimeline::placeCursor(Duration position) {
    cursor = position;
    isCursorParked = false;
}

void TakeTimeline::select(TimeRange range) {
    selection = range;
    // Selecting forgets the held verse, so a caller that wants one remembered has to set it after
    // this call.
    heldVerse.reset();
    cursor.reset();
    isCursorParked = false;
}

void TakeTimeline::clearSelection() {
    selection.reset();
    heldVerse.reset();
}

VerseMarkers TakeTimeline::allMarkers() const {
    // The result is neither sorted nor on one clock. For an insert at 5000, a marker placed 200 ms
    // into it follows the take's markers with the position 200, not 5200.
    return insert ? verseMarkers + insert->markers : verseMarkers;
}

std::optional<TranslationVerseMarker> TakeTimeline::markerStartingAt(Duration position) const {
    // Matches on the exact millisecond: a marker at 3000 is found for 3,000,000 microseconds, but
    // not for 3,001,000.
    const auto found = std::ranges::find(verseMarkers, wholeMilliseconds(position),
                                         &TranslationVerseMarker::positionMs);
    return found == verseMarkers.end() ? std::nullopt : std::optional(*found);
}

bool TakeTimeline::isFullVerseSelection(TimeRange range, Duration total) const {
    // With markers at 0 and 4000 in a take of 9000 ms, the ranges 0 to 4000 and 4000 to 9000
    // qualify, and so does 0 to 9000 across both verses. The range 1000 to 4000 does not.
    return markerStartingAt(range.start) &&
           (markerStartingAt(range.end) ||
            wholeMilliseconds(range.end) == wholeMilliseconds(total));
}

void TakeTimeline::followCut(TimeRange selected, TimeRange removed, Duration totalBefore) {
    // The whole-verse check has to run while the markers are still unmoved. It looks at the
    // selection, because the range actually removed may have slightly different ends.
    const TimelineCut cut{
        .selectionStartMs = wholeMilliseconds(selected.start),
        .selectionEndMs = wholeMilliseconds(selected.end),
        .removedStartMs = wholeMilliseconds(removed.start),
        .removedEndMs = wholeMilliseconds(removed.end),
        .isWholeVerse = isFullVerseSelection(selected, totalBefore),
    };
    verseMarkers = adjustVerseMarkersAfterCut(verseMarkers, cut);
    terms.marks = adjustTermMarksAfterCut(terms.marks, cut,
                                          wholeMilliseconds(totalBefore - removed.length()));
}

void TakeTimeline::followPaste(Duration position, std::optional<Duration> committed) {
    const Duration length = insertCommittedShift(committed);
    // Without a length nothing moves, and the cursor goes to the paste position itself. Pasting 2
    // s at 3 s leaves the cursor at 5 s.
    if (length > Duration::zero()) {
        // New audio at the start of a verse opens that verse, so its marker stays in front.
        moveMarks(*this, {.positionMs = wholeMilliseconds(position),
                          .lengthMs = wholeMilliseconds(length),
                          .shiftMarkerAtInsertPoint = !markerStartingAt(position)});
    }
    placeCursor(position + length);
}

void TakeTimeline::beginReplace(TimeRange selected, std::optional<TimeRange> removed,
                                Duration totalBefore) {
    // Needs a running insert, which is dereferenced unchecked. The start marker is saved before
    // followCut, which may drop or move it.
    insert->isReplace = true;
    if (isFullVerseSelection(selected, totalBefore)) {
        insert->replaceStartMarker = markerStartingAt(selected.start);
    }
    if (removed) {
        followCut(selected, *removed, totalBefore);
    }
    clearSelection();
}

void TakeTimeline::commitInsertSession(std::optional<Duration> committed) {
    // Also needs a running insert. Emptying the field first means that the early return below ends
    // the session too, and the insert's markers go with it.
    const InsertRecording ended = *std::exchange(insert, std::nullopt);
    const Duration length = insertCommittedShift(committed);
    if (length == Duration::zero()) {
        return;
    }
    const qint64 positionMs = wholeMilliseconds(ended.position);
    const qint64 lengthMs = wholeMilliseconds(length);
    // The marker that a replace finds at its position is that of the verse after it.
    moveMarks(*this,
              {.positionMs = positionMs,
               .lengthMs = lengthMs,
               .shiftMarkerAtInsertPoint = ended.isReplace || !markerStartingAt(ended.position)});

    // Added only after moveMarks, so that they are not pushed along by their own insert. Their
    // stamps follow the live sample count, which can differ from the committed length, hence the
    // conversion.
    for (auto marker : ended.markers) {
        marker.positionMs =
            commitLiveInsertStampMs(lengthMs, positionMs, ended.liveLengthMs, marker.positionMs);
        verseMarkers.append(marker);
    }
    // Both branches give a sorted list, as restoreReplaceStartMarker sorts its own result.
    verseMarkers =
        ended.replaceStartMarker
            ? restoreReplaceStartMarker(verseMarkers, *ended.replaceStartMarker, positionMs)
            : sortedByPosition(verseMarkers);

    const auto moved = [&](Duration position) {
        return shiftStoredPositionAfterInsert(position, ended.position, length);
    };
    if (cursor) {
        placeCursor(moved(*cursor));
    }
    if (selection) {
        selection = {moved(selection->start), moved(selection->end)};
    }
}

VerseMarkers sortedByPosition(VerseMarkers markers) {
    // Stable, so markers at the same millisecond keep their list order, and one from the take
    // stays ahead of one appended from an insert.
    std::ranges::stable_sort(markers, {}, &TranslationVerseMarker::positionMs);
    return markers;
}

VerseMarkers adjustVerseMarkersAfterCut(const VerseMarkers& markers, const TimelineCut& cut) {
    VerseMarkers kept;
    for (auto marker : markers) {
        // An empty result means that the marker does not survive the cut.
        if (const auto position = cut.map(marker.positionMs)) {
            marker.positionMs = *position;
            kept.append(std::move(marker));
        }
    }
    return kept;
}

VerseMarkers adjustVerseMarkersAfterInsert(VerseMarkers markers, const TimelineInsert& insert) {
    for (auto& marker : markers) {
        marker.positionMs = insert.map(marker.positionMs);
    }
    return markers;
}

VerseMarkers restoreReplaceStartMarker(VerseMarkers markers, TranslationVerseMarker startMarker,
                                       qint64 positionMs) {
    // Both ends of the verse range must agree: restoring a marker for verse 3 leaves one for
    // verses 3 to 4 alone.
    markers.removeIf([&startMarker](const TranslationVerseMarker& marker) {
        return marker.verseStart == startMarker.verseStart &&
               marker.lastVerse() == startMarker.lastVerse();
    });
    startMarker.positionMs = positionMs;
    markers.append(std::move(startMarker));
    return sortedByPosition(std::move(markers));
}

QStringList audioShapeFingerprint(const QList<AudioSegment>& segments) {
    QStringList shape;
    for (const auto& segment : segments) {
        if (segment.isActive()) {
            // An active segment "a" trimmed from 0 to 1500 ms gives "a:0:1500". The id is joined
            // on after the numbers are filled in, so a percent sign in it is not taken for a
            // placeholder.
            shape.append(segment.id + u":%1:%2"_s.arg(wholeMilliseconds(segment.trimStart))
                                          .arg(wholeMilliseconds(segment.trimEnd)));
        }
    }
    return shape;
}

} // namespace orvel
