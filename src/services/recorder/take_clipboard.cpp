/*
 * Moves audio within the open take by way of an extracted file and the waveform slice that goes
 * with it. Copy and cut both go through extract, which turns a failure into an empty result. Cut
 * and paste keep the session in the editingAudio activity while they run and then let the timeline
 * follow the edit. Copy sets no activity, so a generation counter decides whether its late result
 * still counts.
 */
#include "services/recorder/take_clipboard.h"

#include "services/recorder/recorder_session.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcClipboard, "orvel.recorder.clipboard")

} // namespace

using Activity = RecorderSession::Activity;

bool TakeClipboard::canCopy() const {
    return _session.timeline().selection && !isBlocked();
}

bool TakeClipboard::canPaste() const {
    return _clip && _session.timeline().cursor && !isBlocked();
}

QCoro::Task<> TakeClipboard::copySelection() {
    if (!canCopy()) {
        co_return;
    }
    // Another copy or cut can start while this one waits. If this copy drew 1 and a later one drew
    // 2, the comparison after the wait fails and the older clip is dropped.
    const auto generation = ++_generation;
    const auto clip = co_await extract(*_session.timeline().selection);
    if (generation != _generation) {
        co_return;
    }
    _clip = clip;
    emit _session.changed();
    if (clip) {
        emit _session.noticed({RecorderNotice::Kind::copied});
    }
}

QCoro::Task<> TakeClipboard::cutSelection() {
    if (!canCopy()) {
        co_return;
    }
    ++_generation;
    // Copied before the wait, so that the range removed is exactly the range extracted.
    const TimeRange selected = *_session.timeline().selection;
    _session.setActivity(Activity::editingAudio);
    // Audio that could not be put on the clipboard stays in the take.
    if (const auto clip = co_await extract(selected)) {
        _clip = clip;
        removeFromTake(selected);
    }
    _session.setActivity(Activity::none);
}

QCoro::Task<> TakeClipboard::pasteAtCursor() {
    if (!canPaste()) {
        co_return;
    }
    const auto position = *_session.timeline().cursor;
    _session.setActivity(Activity::editingAudio);
    _session.waveforms().expectPaste(_clip->waveform);
    try {
        co_await guarded(this,
                         _session.editor().insertAudioFileAtPosition(_clip->filePath, position));
    } catch (const std::exception& error) {
        qCWarning(lcClipboard) << "Failed to insert audio:" << error.what();
        emit _session.noticed({RecorderNotice::Kind::saveFailed});
    }
    const auto length = _session.editor().lastInsertDuration();
    _session.changeTimeline(
        [&](TakeTimeline& timeline) { timeline.followPaste(position, length); });
    _session.setActivity(Activity::none);
}

bool TakeClipboard::isBlocked() const {
    const EditorState state = _session.editor().state();
    return !_session.isIdle() || _session.isCapturing() || state.isPlaying ||
           state.isPreparingPreview;
}

QCoro::Task<std::optional<TakeClipboard::Clip>> TakeClipboard::extract(TimeRange range) {
    // Sliced before the wait: a copy leaves the session free, and a later edit would shift the
    // samples under the range.
    const QList<double> waveform = _session.waveforms().slice(range);
    try {
        const auto path =
            co_await guarded(this, _session.editor().extractAudioRange(range.start, range.end));
        co_return path ? std::optional(Clip{*path, waveform}) : std::nullopt;
    } catch (const std::exception& error) {
        qCWarning(lcClipboard) << "Failed to extract audio range:" << error.what();
        emit _session.noticed({RecorderNotice::Kind::saveFailed});
        co_return std::nullopt;
    }
}

void TakeClipboard::removeFromTake(TimeRange selected) {
    // Must be read before the cut, because followCut derives the new length from it: 10 s less a
    // removed 2 s gives 8 s.
    const auto totalBefore = _session.totalDuration();
    const auto removed = _session.editor().cutSelection(selected.start, selected.end);
    _session.changeTimeline([&](TakeTimeline& timeline) {
        // When the editor removed nothing, the marks stay put, and the cursor goes to the start of
        // the selection instead of the start of the removed range.
        if (removed) {
            timeline.followCut(selected, *removed, totalBefore);
        }
        timeline.clearSelection();
        timeline.placeCursor(removed.value_or(selected).start);
    });
    _session.dropChipSelection();
}

} // namespace orvel
