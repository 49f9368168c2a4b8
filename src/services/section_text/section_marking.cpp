/*
 * Turns taps on verse chips into changes of the marker list in SectionTexts, or into a cue in
 * SectionPlayback. A pending range takes the next tap, whatever that verse holds; otherwise a
 * marked verse is cued and selected, and an unmarked one gets a marker at the playhead. One
 * removed marker with text is kept for undo, until it is restored or a later edit replaces or
 * clears it.
 */
#include "services/section_text/section_marking.h"

#include "models/timeline/verse_marker_edits.h"
#include "services/section_text/section_playback.h"
#include "services/section_text/section_texts.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

SectionMarking::SectionMarking(VerseChipLayout layout, SectionTexts& texts,
                               SectionPlayback& playback)
    : _layout(std::move(layout)), _texts(texts), _playback(playback) {
    connect(&playback, &SectionPlayback::navigated, this, &SectionMarking::dropSelection);
}

void SectionMarking::tapVerse(int verse) {
    if (const auto rangeStart = std::exchange(_rangeStartVerse, std::nullopt)) {
        completeRange(*rangeStart, verse);
    } else if (const auto marker = markerForVerse(_texts.markers(), verse)) {
        _playback.cueVerse(static_cast<int>(_texts.markers().indexOf(*marker)));
        // Set after the cue, because cueVerse() emits navigated, and dropSelection() would clear a
        // verse selected earlier.
        _selectedVerse = verse;
    } else {
        _removedMarker.reset();
        _texts.replaceMarkers(
            applyVerseChipTap(_texts.currentMarkers(), verse, _playback.positionMs()).markers);
    }
    emit changed();
}

void SectionMarking::beginRange(int verse) {
    _rangeStartVerse = verse;
    _selectedVerse.reset();
    emit changed();
}

void SectionMarking::cancelRange() {
    _rangeStartVerse.reset();
    emit changed();
}

void SectionMarking::removeMarker(int verse) {
    auto markers = _texts.currentMarkers();
    if (const auto marker = markerForVerse(markers, verse)) {
        offerUndo({*marker});
        markers.removeOne(*marker);
        _texts.replaceMarkers(markers);
        emit changed();
    }
}

void SectionMarking::restoreRemovedMarker() {
    if (const auto marker = std::exchange(_removedMarker, std::nullopt)) {
        // Overlapping markers make way first. If the removed marker covered verses 3 to 5, one
        // placed on verse 4 since then is dropped.
        auto markers = removeMarkersOverlapping(_texts.currentMarkers(), marker->verseStart,
                                                marker->lastVerse());
        markers.append(*marker);
        _texts.replaceMarkers(markers);
        emit changed();
    }
}

void SectionMarking::completeRange(int fromVerse, int toVerse) {
    if (const auto range = applyVerseRange(_texts.currentMarkers(), fromVerse, toVerse, _layout,
                                           _playback.positionMs())) {
        offerUndo(range->removed);
        _texts.remapMarkers(range->markers);
    }
}

void SectionMarking::offerUndo(const QList<TranslationVerseMarker>& removed) {
    const auto written = std::ranges::find_if(removed, [](const TranslationVerseMarker& marker) {
        return !isBlank(marker.backTranslation) || !isBlank(marker.transcription);
    });
    // Holds one marker at most, the first with any text. If a range removes an empty marker and
    // then two written ones, the first written one is offered. Removing only empty markers clears
    // an earlier offer.
    _removedMarker = written == removed.end() ? std::nullopt : std::optional(*written);
}

void SectionMarking::dropSelection() {
    if (std::exchange(_selectedVerse, std::nullopt)) {
        emit changed();
    }
}

} // namespace orvel
