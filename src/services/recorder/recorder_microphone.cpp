/*
 * Starts and stops recording into the session's take and keeps its timeline in step with the
 * editor's segments. Starts and stops pass through one turn queue, so a stop requested during a
 * start waits for it. An insert in the timeline marks a recording inside the take, and a stop
 * chooses its path by it. A replace is such an insert followed by a cut, with the earlier take
 * held until the stop.
 */
#include "services/recorder/recorder_microphone.h"

#include "services/recorder/recorder_session.h"
#include "services/recording/recording_failure.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcMicrophone, "orvel.recorder.microphone")

RecorderNotice startFailure(const std::exception& error) {
    auto failure = RecordingFailure::of(error);
    return {.kind = RecorderNotice::Kind::recordingFailed,
            .reason = std::move(failure.reason),
            .microphone = failure.microphone};
}

} // namespace

RecorderMicrophone::RecorderMicrophone(RecorderSession& session) : _session(session) {
    connect(&session.editor(), &AudioEditorService::errorOccurred, this,
            [this](const EditorError& error) {
                if (error.kind == EditorError::Kind::recordingInterrupted) {
                    // An interruption takes the ordinary stop path, so an insert is committed, or
                    // a replace without audio undone, just as when the user stops.
                    launch(stop());
                }
            });
}

bool RecorderMicrophone::canRecord() const {
    const EditorState state = _session.editor().state();
    return _session.isIdle() && !_session.isCapturing() && !state.isPlaying &&
           !state.isPreparingPreview;
}

QCoro::Task<> RecorderMicrophone::contextualRecord() {
    const auto turn = co_await guarded(this, _turns.next());
    // Checked only once the turn is held, as an earlier start or stop may have changed the answer
    // while this one waited.
    if (!canRecord()) {
        co_return;
    }
    const TakeTimeline& timeline = _session.timeline();
    // An empty take has nothing to replace or insert into, so it records at the end whatever the
    // selection or cursor says.
    if (_session.hasAudio() && timeline.selection) {
        co_await startReplaceRecording(*timeline.selection);
    } else if (_session.hasAudio() && timeline.cursor) {
        co_await startInsertRecording(*timeline.cursor);
    } else {
        co_await recordAtEnd();
    }
}

QCoro::Task<> RecorderMicrophone::stop() {
    const auto turn = co_await guarded(this, _turns.next());
    if (_session.timeline().insert) {
        co_await stopInsertRecording();
    } else {
        // Pausing leaves the editor in the state from which the next recording at the end resumes.
        co_await guarded(this, _session.editor().pauseRecording());
    }
}

QCoro::Task<> RecorderMicrophone::recordAtEnd() {
    AudioEditorService& editor = _session.editor();
    try {
        co_await guarded(this, editor.state().isPaused ? editor.resumeRecording()
                                                       : editor.startRecording());
    } catch (const std::exception& error) {
        qCWarning(lcMicrophone) << "Failed to start recording:" << error.what();
        emit _session.noticed(startFailure(error));
    }
}

QCoro::Task<bool> RecorderMicrophone::startInsertRecording(std::chrono::microseconds position) {
    _session.dropChipSelection();
    // Set before the start is awaited, so that whoever reads the timeline once recording runs
    // finds the position. A start that throws or returns false takes it back.
    _session.changeTimeline([&](TakeTimeline& timeline) { timeline.insert = {position}; });
    bool started = false;
    try {
        started =
            co_await guarded(this, _session.editor().startInsertRecordingAtPosition(position));
    } catch (const std::exception& error) {
        qCWarning(lcMicrophone) << "Failed to start insert recording:" << error.what();
        emit _session.noticed(startFailure(error));
    }
    if (!started) {
        _session.changeTimeline([](TakeTimeline& timeline) { timeline.insert.reset(); });
    }
    co_return started;
}

QCoro::Task<> RecorderMicrophone::startReplaceRecording(TimeRange selected) {
    AudioEditorService& editor = _session.editor();
    // Copied before the insert is set, so putting this timeline back also removes the insert.
    BeforeReplace before{editor.segments(), _session.timeline()};
    const auto totalBefore = editor.totalDuration();

    // The old audio goes only once the microphone is known to work.
    const auto toRemove = EditList(before.segments).cut(selected);
    if (!co_await startInsertRecording(toRemove.value_or(selected).start)) {
        co_return;
    }
    // Kept before the cut, so that the session marker can still list the whole old take when the
    // cut is announced. With 4 s to 6 s cut from a 10 s take, the editor is down to 8 s, while
    // this still holds 10 s.
    _beforeReplace = std::move(before);
    const auto removed = editor.cutSelection(selected.start, selected.end);
    _session.changeTimeline(
        [&](TakeTimeline& timeline) { timeline.beginReplace(selected, removed, totalBefore); });
}

QCoro::Task<> RecorderMicrophone::stopInsertRecording() {
    AudioEditorService& editor = _session.editor();
    co_await guarded(this, editor.stopInsertRecordingAtPosition());
    const auto length = editor.lastInsertDuration();
    if (_beforeReplace && !length) {
        // Nothing came to take the place of the range, so it comes back. The range is held until
        // the take has it again, so that what is written of the take meanwhile keeps it.
        const BeforeReplace before = *_beforeReplace;
        co_await guarded(this, editor.restoreSession(before.segments, editor.sessionDirectory()));
        _beforeReplace.reset();
        _session.changeTimeline([&](TakeTimeline& timeline) { timeline = before.timeline; });
    } else {
        // From here the marker reads the editor's segments again, which now hold the new audio. An
        // insert that recorded nothing comes this way too, with an empty length.
        _beforeReplace.reset();
        _session.changeTimeline(
            [&](TakeTimeline& timeline) { timeline.commitInsertSession(length); });
    }
    _session.dropChipSelection();
}

} // namespace orvel
