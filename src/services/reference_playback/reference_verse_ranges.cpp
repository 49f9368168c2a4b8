/*
 * Turns verse markers into time windows and keeps one picked range each for scripture, recordings
 * and other audio, so that playback can move to a verse or play a range on its own. The host tells
 * which reference is current and whether it is read aloud, and that decides which timeline counts
 * and which player is positioned. Picking only stores a range and emits changed(); playRange later
 * hands it to the playhead as the preview window. When that window has been played,
 * finishVersePreview takes it away, pauses and goes back to the start of the range if it is still
 * picked.
 */
#include "services/reference_playback/reference_verse_ranges.h"

#include "models/references/passage_timeline.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/passage_audio.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/single_file_audio.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <algorithm>
#include <tuple>

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

ReferenceVerseRanges::ReferenceVerseRanges(ReferencePlayhead& playhead, SharedEngine& engine,
                                           PassageAudio& passageAudio, PassageReadAloud& readAloud,
                                           SingleFileAudio& singleFile,
                                           ReferenceVerseRangesHost& host, QObject* parent)
    : QObject(parent),
      _playhead(playhead),
      _engine(engine),
      _singleFile(singleFile),
      _passageAudio(passageAudio),
      _readAloud(readAloud),
      _host(host) {}

// Verse windows

QList<qint64> ReferenceVerseRanges::scripturePlaybackMarkerOffsets() const {
    return verseMarkerOffsets(scripturePlaybackVerseMarkers());
}

// Read-aloud mode wins over the passage's own markers, because the speech estimate gives the same
// passage other times. scripturePlaybackTotalMs decides by the same test, so offsets and length
// belong to one timeline; a change to one needs the same change in the other.
QList<VerseMarker> ReferenceVerseRanges::scripturePlaybackVerseMarkers() const {
    if (_host.isScriptureTtsMode()) {
        return _host.scriptureTtsTimeline().markers;
    }
    const auto& passage = _host.reference().passage;
    return passage ? passage->verseMarkers : QList<VerseMarker>{};
}

qint64 ReferenceVerseRanges::scripturePlaybackTotalMs() const {
    if (_host.isScriptureTtsMode()) {
        return _host.scriptureTtsTimeline().duration.count();
    }
    // Measured as played: a chapter without verse times is as long as its file.
    return _host.reference().passage ? _passageAudio.timeline().totalMs() : 0;
}

QList<qint64> ReferenceVerseRanges::recordingMarkerOffsets() const {
    QList<qint64> offsets;
    if (const auto& take = _host.reference().recording) {
        for (const TranslationVerseMarker& marker : take->verseMarkers) {
            offsets.append(marker.positionMs);
        }
    }
    // The windows are built from neighbouring offsets, so the offsets must rise whatever order the
    // take keeps its markers in. Markers at 4000, 0 and 2500 become 0, 2500, 4000, and an index
    // into this list is a rank in time, not a place in verseMarkers.
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

qint64 ReferenceVerseRanges::recordingTimelineMs() const {
    // A length known to the playhead wins over the one stored with the take. With a playhead
    // duration of 0 and a stored 8000 the result is 8000; once the playhead holds 8040 it is 8040.
    // Without either it is 0.
    if (_playhead.duration() >= 1ms) {
        return _playhead.duration().count();
    }
    const auto& take = _host.reference().recording;
    return take ? take->durationMs : 0;
}

std::optional<VerseWindow> ReferenceVerseRanges::recordingVerseWindowForIndex(int index) const {
    // The check is needed although the offsets would be empty anyway: recordingTimelineMs asks the
    // playhead first, and without a take that length belongs to some other audio.
    if (!_host.reference().recording) {
        return std::nullopt;
    }
    return verseWindowForIndex(recordingMarkerOffsets(), index, recordingTimelineMs());
}

std::optional<VerseWindow> ReferenceVerseRanges::scriptureVerseWindowForIndex(int index) const {
    return verseWindowForIndex(scripturePlaybackMarkerOffsets(), index, scripturePlaybackTotalMs());
}

std::optional<VerseWindow> ReferenceVerseRanges::adjacentRecordingVerseWindow(int direction) const {
    if (!_host.reference().recording) {
        return std::nullopt;
    }
    return adjacentVerseWindowAtOffsets(recordingMarkerOffsets(), _playhead.position().count(),
                                        recordingTimelineMs(), direction);
}

// Works on the passage's recorded timeline only, even in read-aloud mode. seekToAdjacentVerse
// therefore handles the speech timeline itself and comes here only when the passage is played.
std::optional<VerseWindow> ReferenceVerseRanges::adjacentScriptureVerseWindow(int direction) const {
    const auto& passage = _host.reference().passage;
    if (!passage) {
        return std::nullopt;
    }
    return adjacentVerseWindowAtOffsets(verseMarkerOffsets(passage->verseMarkers),
                                        _playhead.position().count(),
                                        _passageAudio.timeline().totalMs(), direction);
}

qint64 ReferenceVerseRanges::resumeStartMsForRange(const VerseWindow& range) const {
    const qint64 position = _playhead.position().count();
    // Both bounds are exclusive. For a range from 2000 to 5000, a pause at 3500 resumes at 3500,
    // while a pause at 5000 starts again at 2000 instead of playing nothing. A position inside the
    // range counts only while paused; a playing or stopped reference starts at 2000 too.
    if (_playhead.state() == PlayerState::paused && position > range.startMs &&
        position < range.endMs) {
        return position;
    }
    return range.startMs;
}

// Moving between verses

QCoro::Task<> ReferenceVerseRanges::positionScripture(qint64 ms, bool play) {
    if (_host.isScriptureTtsMode()) {
        co_await _readAloud.positionAt(ms, play, std::nullopt);
    } else {
        co_await positionPassage(ms, play);
    }
}

QCoro::Task<> ReferenceVerseRanges::positionPassage(qint64 ms, bool play) {
    if (play) {
        co_await _host.playPassageOnAt(ms);
    } else {
        co_await _passageAudio.positionAt(ms, false);
    }
}

QCoro::Task<> ReferenceVerseRanges::seekToAdjacentVerse(int direction) {
    _playhead.setPreviewWindow(std::nullopt);
    // Read before anything moves, so that a step keeps a playing reference playing and a paused
    // one paused.
    const bool play = _playhead.isPlaying();
    const ReferenceAudio current = _host.reference();
    if (_host.isScriptureTtsMode()) {
        // The selection goes before the next window is looked up, so it is cleared even when there
        // is no further verse in that direction.
        clearScriptureVerseRangeSelection();
        const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline();
        if (const auto window = adjacentVerseWindowAtOffsets(
                verseMarkerOffsets(timeline.markers), _playhead.position().count(),
                timeline.duration.count(), direction)) {
            co_await _readAloud.positionAt(window->startMs, play, std::nullopt);
        }
    } else if (current.isScripture() && current.passage) {
        clearScriptureVerseRangeSelection();
        if (const auto window = adjacentScriptureVerseWindow(direction)) {
            co_await positionPassage(window->startMs, play);
        }
    } else if (current.isRecording() && !current.audioUrl.value_or(u""_s).isEmpty()) {
        // Reached only for a take with a non-empty audio URL. For one without, the step leaves the
        // selection and the position alone, though the preview window is already gone.
        clearRecordingVerseRangeSelection();
        if (const auto window = adjacentRecordingVerseWindow(direction)) {
            co_await _singleFile.positionRecording(window->startMs, play);
        }
    }
}

std::optional<qint64> ReferenceVerseRanges::startOfTappedVerse(VerseRangeSelection& picked,
                                                               int index,
                                                               std::optional<VerseWindow> window) {
    // With verses 2 to 4 picked, a tap on 3 only lets the pick go and playback stays where it is;
    // a tap on 6, whose window starts at 9000, lets it go and returns 9000.
    if (picked.holdsVerse(index)) {
        clearRange(picked);
        return std::nullopt;
    }
    // A verse without a window has nowhere to move to, so the existing pick and its preview stay.
    if (!window) {
        return std::nullopt;
    }
    clearRange(picked);
    // Not covered by clearRange, which returns early when nothing is picked; the preview window
    // must go in that case as well.
    _playhead.setPreviewWindow(std::nullopt);
    return window->startMs;
}

QCoro::Task<> ReferenceVerseRanges::navigateToRecordingVerse(int index) {
    const auto start =
        startOfTappedVerse(_recordingSelection, index, recordingVerseWindowForIndex(index));
    if (start) {
        co_await _singleFile.positionRecording(*start, _playhead.isPlaying());
    }
}

QCoro::Task<> ReferenceVerseRanges::navigateToScriptureVerse(int index) {
    const auto start =
        startOfTappedVerse(_scriptureSelection, index, scriptureVerseWindowForIndex(index));
    if (start) {
        co_await positionScripture(*start, _playhead.isPlaying());
    }
}

// Picking ranges

void ReferenceVerseRanges::handleRecordingRangeVerseTap(int index) {
    // A first tap on 3 selects 3 alone and asks for an anchor. A second tap on 6 selects from 3 to
    // 6 without asking for one, so a third tap begins a new pick instead of stretching the old
    // one.
    if (const auto anchor = _recordingSelection.anchor) {
        selectRecordingVerseRange(*anchor, index, false);
    } else {
        selectRecordingVerseRange(index, index, true);
    }
}

void ReferenceVerseRanges::handleScriptureVerseLongPress(int index) {
    if (const auto anchor = _scriptureSelection.anchor) {
        selectScriptureVerseRange(*anchor, index, false);
    } else {
        selectScriptureVerseRange(index, index, true);
    }
}

void ReferenceVerseRanges::selectRecordingVerseRange(int a, int b, bool setAnchor) {
    // When no span can be made from the two verses, the former selection stays, with its anchor
    // still waiting, and nothing is emitted.
    if (const auto picked = VerseRangeSelection::ofVerseSpan(
            a, b, setAnchor, [this](int index) { return recordingVerseWindowForIndex(index); })) {
        _recordingSelection = *picked;
        emit changed();
    }
}

void ReferenceVerseRanges::selectScriptureVerseRange(int a, int b, bool setAnchor) {
    if (const auto picked = VerseRangeSelection::ofVerseSpan(
            a, b, setAnchor, [this](int index) { return scriptureVerseWindowForIndex(index); })) {
        _scriptureSelection = *picked;
        emit changed();
    }
}

void ReferenceVerseRanges::refitScriptureVerseRange() {
    // Verses picked on one timeline keep to the same verses on another: the reading's at another
    // speed, or the recording's once the passage is read aloud instead, and the reverse.
    const VerseRangeSelection picked = _scriptureSelection;
    // A selection without a first and a last verse, such as a stretch of time, has nothing to
    // refit and keeps its times.
    if (!picked.first || !picked.last) {
        return;
    }
    const auto first = scriptureVerseWindowForIndex(*picked.first);
    const auto last = scriptureVerseWindowForIndex(*picked.last);
    // Both end verses need a window on the present timeline. If 2 to 4 was picked and 4 has none
    // here, the whole selection is dropped, not shortened to 2 to 3.
    _scriptureSelection = first && last
                              ? VerseRangeSelection::ofVerses(*picked.first, *picked.last, *first,
                                                              *last, picked.anchor.has_value())
                              : VerseRangeSelection{};
    // Refitting on an unchanged timeline yields an equal selection, and then listeners are not
    // woken.
    if (_scriptureSelection != picked) {
        emit changed();
    }
}

void ReferenceVerseRanges::selectRecordingTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto range = audioRangeWindow(startMs, endMs, recordingTimelineMs())) {
        _recordingSelection = VerseRangeSelection::ofTime(*range);
        emit changed();
    }
}

void ReferenceVerseRanges::selectScriptureTimeRange(qint64 startMs, qint64 endMs) {
    // Stretches of time are refused while the passage is read aloud: refitScriptureVerseRange
    // carries only verse picks from one timeline to another.
    if (_host.isScriptureTtsMode()) {
        return;
    }
    if (const auto range = audioRangeWindow(startMs, endMs, scripturePlaybackTotalMs())) {
        _scriptureSelection = VerseRangeSelection::ofTime(*range);
        emit changed();
    }
}

void ReferenceVerseRanges::selectGenericAudioTimeRange(qint64 startMs, qint64 endMs) {
    // Other audio has no stored length to fall back on as a take has, so the stretch is measured
    // against the playhead's duration alone.
    if (const auto range = audioRangeWindow(startMs, endMs, _playhead.duration().count())) {
        _genericRange = range;
        emit changed();
    }
}

template <typename Range>
void ReferenceVerseRanges::clearRange(Range& range) {
    // Comparing with a default value serves both the selections and the optional window. An empty
    // range returns before the preview is touched and without a signal, so clearing twice is
    // harmless to whatever else is being previewed.
    if (range == Range{}) {
        return;
    }
    // The preview and the range both go before changed() is emitted, so a listener does not find
    // one without the other.
    _playhead.setPreviewWindow(std::nullopt);
    range = {};
    emit changed();
}

void ReferenceVerseRanges::clearRecordingVerseRangeSelection() {
    clearRange(_recordingSelection);
}

void ReferenceVerseRanges::clearScriptureVerseRangeSelection() {
    clearRange(_scriptureSelection);
}

void ReferenceVerseRanges::clearGenericAudioRangeSelection() {
    clearRange(_genericRange);
}

void ReferenceVerseRanges::clearRangeOfReferenceKind() {
    const ReferenceAudio& current = _host.reference();
    if (current.isScripture()) {
        clearScriptureVerseRangeSelection();
    } else if (current.isRecording()) {
        clearRecordingVerseRangeSelection();
    } else {
        clearGenericAudioRangeSelection();
    }
}

void ReferenceVerseRanges::clearAllRanges() {
    // Unlike clearRange, this leaves the playhead's preview window as it is.
    _scriptureSelection = {};
    _recordingSelection = {};
    _genericRange.reset();
}

// Playing a range on its own

QCoro::Task<> ReferenceVerseRanges::playRange() {
    const ReferenceAudio current = _host.reference();
    if (current.isScripture() && _scriptureSelection.range) {
        const VerseWindow range = *_scriptureSelection.range;
        // Worked out before the calls below alter the playhead, since it depends on the state and
        // position in which playback was left.
        const qint64 start = resumeStartMsForRange(range);
        _playhead.setPreviewWindow(range);
        if (_host.isScriptureTtsMode()) {
            co_await _readAloud.positionAt(start, true, range);
        } else if (current.passage) {
            // The playhead gets the passage's length before the audio is positioned, and changed()
            // lets listeners redraw the range against that length while the file may still be
            // loading.
            _playhead.setDuration(milliseconds(_passageAudio.timeline().totalMs()));
            emit changed();
            // It gives way, as a whole passage does, to a player that claimed while it started;
            // a file that will not play falls back as a dead stream does.
            std::ignore = co_await _passageAudio.positionOrFallBack(start, true);
        }
        // A picked scripture range ends the matter here, even if nothing could be played, so a
        // leftover range of another kind is not played in its place.
        co_return;
    }
    if (current.isRecording() && _recordingSelection.range) {
        const VerseWindow range = *_recordingSelection.range;
        const qint64 start = resumeStartMsForRange(range);
        if (current.recording) {
            _playhead.setDuration(current.recording->duration());
            emit changed();
        }
        _playhead.setPreviewWindow(range);
        co_await _singleFile.positionRecording(start, true);
        co_return;
    }
    if (_genericRange) {
        const VerseWindow range = *_genericRange;
        const qint64 start = resumeStartMsForRange(range);
        _playhead.setPreviewWindow(range);
        co_await _singleFile.positionGenericAudio(start, true);
    }
}

QCoro::Task<> ReferenceVerseRanges::finishVersePreview() {
    if (!_playhead.previewWindow()) {
        co_return;
    }
    // The window is taken out before the pause suspends this coroutine. A second call in the
    // meantime finds none and returns at the check above.
    const VerseWindow finished = *_playhead.takePreviewWindow();
    co_await guarded(this, _engine.engine().pause());
    // Read after the pause, because the reference may have changed during the wait. The finished
    // window is then compared with the current pick: if 2000 to 5000 has ended but 6000 to 8000 is
    // now picked, no branch applies and there is no jump back.
    const ReferenceAudio current = _host.reference();
    if (current.isScripture() && _scriptureSelection.isRange(finished)) {
        co_await positionScripture(finished.startMs, false);
    } else if (current.isRecording() && _recordingSelection.isRange(finished)) {
        co_await _singleFile.positionRecording(finished.startMs, false);
    } else if (!current.isScripture() && !current.isRecording() && _genericRange &&
               _genericRange->startMs == finished.startMs &&
               _genericRange->endMs == finished.endMs) {
        co_await _singleFile.positionGenericAudio(_genericRange->startMs, false);
    }
}

} // namespace orvel
