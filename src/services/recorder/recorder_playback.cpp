/*
 * Turns play, pause and jump commands into calls on the session's audio editor, and keeps the
 * timeline's cursor in step with what was heard. A command first settles the cursor and selection,
 * and the player then starts from whichever of paused playhead, selection or cursor comes first.
 * The editor's own signals take the way back: they move the cursor when playback runs out, and
 * they claim or release playback among the other players. Jumps between verses are worked out from
 * the marker offsets and end in the same cursor move as any other jump.
 */
#include "services/recorder/recorder_playback.h"

#include "models/references/verse_window.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {
namespace {

using std::chrono::milliseconds;

/// From a cursor this close to the end there is nothing to hear, so playback starts over.
constexpr milliseconds replayMargin{200};

} // namespace

RecorderPlayback::RecorderPlayback(RecorderSession& session, PlaybackCoordinator& coordinator)
    : _session(session), _coordinator(coordinator), _owner(coordinator, u"recorder-panel"_s) {
    AudioEditorService* editor = &session.editor();
    connect(editor, &AudioEditorService::stateChanged, this, &RecorderPlayback::coordinatePlayback);
    // When a selection has played out, the cursor returns to its start. If the selection was
    // cleared in the meantime, the cursor stays where it is.
    connect(editor, &AudioEditorService::portionEnded, this, [this] {
        _session.changeTimeline([](TakeTimeline& timeline) {
            if (timeline.selection) {
                timeline.placeCursor(timeline.selection->start);
            }
        });
    });
    // The cursor is parked at the very end, which lies within `replayMargin`, so the next play()
    // starts the take over instead of playing nothing.
    connect(editor, &AudioEditorService::playbackCompleted, this, [this] {
        _session.changeTimeline([this](TakeTimeline& timeline) {
            timeline.cursor = _session.totalDuration();
            timeline.isCursorParked = true;
        });
    });
    // Another player took over. Pausing instead of stopping keeps the position, so that play() can
    // go on from there.
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, [editor] {
        if (editor->isPlaying()) {
            launch(editor->pausePlayback());
        }
    });
}

QCoro::Task<> RecorderPlayback::play() {
    if (_session.takeRewriteInFlight() || _session.isCapturing()) {
        co_return;
    }
    _session.changeTimeline([](TakeTimeline& timeline) { timeline.isCursorParked = false; });
    co_await guarded(this, startPlayer());
}

QCoro::Task<> RecorderPlayback::pause() {
    co_await guarded(this, _session.editor().pausePlayback());
    // Asked again after the wait: the cursor moves to the playhead only if the editor really ended
    // up paused.
    if (_session.editor().isPlaybackPaused()) {
        _session.changeTimeline(
            [this](TakeTimeline& timeline) { timeline.placeCursor(_session.playbackPosition()); });
    }
}

// startPlayer() prefers a paused playhead to both selection and cursor, so the editor has to leave
// its paused state before those count again.
void RecorderPlayback::clearStaleResume() {
    if (_session.editor().isPlaybackPaused()) {
        launch(_session.editor().stopPlayback());
    }
}

void RecorderPlayback::goToPosition(Duration position, ChipSelection chip) {
    if (_session.isCapturing()) {
        return;
    }
    // Without the stop, a paused playhead would win over the new cursor at the next play().
    launch(_session.editor().stopPlayback());
    _session.changeTimeline([position](TakeTimeline& timeline) {
        timeline.clearSelection();
        timeline.placeCursor(position);
    });
    // While a verse range is being built, the given chip is dropped and the chip selection
    // emptied.
    _session.selectChip(_session.verseRangeAnchor() ? ChipSelection{} : std::move(chip));
    emit _session.revealRequested(position);
}

void RecorderPlayback::goToNextMarker() {
    const qint64 totalMs = wholeMilliseconds(_session.totalDuration());
    const auto from = playheadOrCursor();
    const auto window =
        from ? adjacentVerseWindowAtOffsets(markerOffsets(), wholeMilliseconds(*from), totalMs, 1)
             : verseWindowForIndex(markerOffsets(), 0, totalMs);
    if (window) {
        goToPosition(milliseconds{window->startMs});
    }
}

void RecorderPlayback::goToPreviousMarker() {
    const Duration total = _session.totalDuration();
    // Without a playhead or cursor the search goes backwards from the end of the take.
    const auto window = adjacentVerseWindowAtOffsets(
        markerOffsets(), wholeMilliseconds(playheadOrCursor().value_or(total)),
        wholeMilliseconds(total), -1);
    if (window) {
        goToPosition(milliseconds{window->startMs});
    }
}

QCoro::Task<> RecorderPlayback::startPlayer() {
    AudioEditorService& editor = _session.editor();
    const TakeTimeline& timeline = _session.timeline();
    if (_session.hasPausedPlayhead()) {
        return editor.playFromPosition(_session.playbackPosition());
    }
    if (timeline.selection) {
        return editor.playPortion(timeline.selection->start, timeline.selection->end);
    }
    // In a take of 10 s, a cursor at 9.7 s plays from there, while one at 9.8 s or later falls
    // through to playAll().
    if (timeline.cursor && *timeline.cursor < _session.totalDuration() - replayMargin) {
        return editor.playFromPosition(*timeline.cursor);
    }
    return editor.playAll();
}

void RecorderPlayback::coordinatePlayback(const EditorState& state) {
    // The new state is stored before anything is called or emitted, so a state change set off from
    // here is compared with this one and not with an older one.
    const EditorState previous = std::exchange(_previous, state);
    const bool startedPlaying = state.isPlaying && !previous.isPlaying;
    const bool stoppedPlaying = previous.isPlaying && !state.isPlaying;
    const bool recordingChanged = state.isRecording != previous.isRecording;

    if (startedPlaying) {
        _owner.claimPlayback();
    } else if (stoppedPlaying) {
        _owner.releasePlaybackIfOwner();
    }
    // The recorder's own claim is given up first, and then whoever still holds playback is
    // interrupted, so that it does not sound into the recording.
    if (recordingChanged && state.isRecording) {
        _owner.releasePlaybackIfOwner();
        _coordinator.interruptActiveOwner();
    }
    if (recordingChanged) {
        emit micActiveChanged(state.isRecording);
    }
    if (recordingChanged || startedPlaying) {
        _session.dropChipSelection();
    }
}

QList<qint64> RecorderPlayback::markerOffsets() const {
    QList<qint64> offsets;
    for (const auto& marker : sortedByPosition(_session.timeline().verseMarkers)) {
        offsets.append(marker.positionMs);
    }
    return offsets;
}

std::optional<RecorderPlayback::Duration> RecorderPlayback::playheadOrCursor() const {
    // In a pause the cursor serves, since pause() has put it on the playhead.
    return _session.editor().isPlaying() ? _session.playbackPosition() : _session.timeline().cursor;
}

} // namespace orvel
