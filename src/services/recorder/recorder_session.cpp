/*
 * Holds the state of the open take and announces its changes, so that the parts of the recorder
 * can work on it without knowing each other. After construction, open() fills the engine, the
 * timeline and the waveforms from a pending take, a stored file or nothing, and then ends the
 * loading activity. From then on, edits pass through changeTimeline() and the other setters, which
 * each emit `changed`. Questions such as whether the take is dirty are answered afresh from the
 * present state, compared with the options and the audio baseline taken on opening.
 */
#include "services/recorder/recorder_session.h"

#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {

using std::chrono::milliseconds;

// The later initialisers read `_options`, `_initialTerms` and `_editor`, so those members must
// stay declared ahead of the ones built from them.
RecorderSession::RecorderSession(const RecordingServices& services, RecorderOptions options)
    : _options(std::move(options)),
      _initialTerms(normalizeTermAnnotations(_options.initialTerms)),
      _editor(services),
      _waveforms(_editor, services.ffmpeg),
      _timeline{.verseMarkers = _options.initialVerseMarkers, .terms = _initialTerms},
      _activity(isEditMode() || _options.pendingTake ? Activity::loading : Activity::none) {
    // The waveforms connected themselves to the editor while being constructed, and Qt calls slots
    // in the order of connection. On a state change they have thus dropped leftover live samples
    // before `changed` goes out from here.
    connect(&_editor, &AudioEditorService::stateChanged, this, &RecorderSession::changed);
    connect(&_editor, &AudioEditorService::errorOccurred, this, &RecorderSession::report);
    connect(&_editor, &AudioEditorService::playbackPositionChanged, this,
            [this](Duration position) {
                _playbackPosition = position;
                emit playbackPositionChanged();
            });
    connect(&_waveforms, &SegmentWaveforms::changed, this, &RecorderSession::changed);
    connect(&_waveforms, &SegmentWaveforms::liveSampleAdded, this, [this] {
        if (_timeline.insert) {
            _timeline.insert->liveLengthMs = _waveforms.liveDuration().count();
        }
    });
}

QCoro::Task<> RecorderSession::open() {
    // A pending take comes first, even in edit mode: its segments then replace the loading of the
    // stored file.
    if (_options.pendingTake) {
        co_await resume(*_options.pendingTake);
    } else if (isEditMode()) {
        co_await loadStoredTake();
    } else {
        co_await guarded(this, _editor.initSession(u"translations"_s));
    }
    // Only loading is ended here; an activity that was set during the wait is left alone.
    if (isLoading()) {
        setActivity(Activity::none);
    }
}

void RecorderSession::changeTimeline(const std::function<void(TakeTimeline&)>& change) {
    change(_timeline);
    emit changed();
}

void RecorderSession::selectChip(ChipSelection selection) {
    _chipSelection = std::move(selection);
    emit changed();
}

void RecorderSession::setVerseRangeAnchor(std::optional<int> verse) {
    _verseRangeAnchor = verse;
    emit changed();
}

void RecorderSession::setActivity(Activity activity) {
    _activity = activity;
    _waveforms.setUpgradesHeld(activity == Activity::sending || activity == Activity::ended);
    // The promise is swapped for a fresh one before the old one resolves, so a waiter that calls
    // activityEnded() again at once waits for the new activity and not for the one just ended.
    std::exchange(_activityEnded, {}).resolve();
    emit changed();
}

// Loading refuses the edit too, but without a notice; only a rewrite of the take is reported.
bool RecorderSession::refusesLaneEdit() {
    if (takeRewriteInFlight()) {
        emit noticed({RecorderNotice::Kind::takeBusy});
    }
    return !isIdle();
}

bool RecorderSession::audioChanged() const {
    // An edited take without a baseline, as before loading has finished, counts as unchanged.
    return !isEditMode() ||
           (_editAudioBaseline && *_editAudioBaseline != audioShapeFingerprint(_editor.segments()));
}

bool RecorderSession::isDirty() const {
    if (!isEditMode()) {
        return hasContent();
    }
    // Only present values are compared, so an edit that has been taken back leaves the take clean
    // again.
    return _editor.isRecording() || audioChanged() ||
           _timeline.allMarkers() != _options.initialVerseMarkers ||
           !termAnnotationStructureEqual(_timeline.terms, _initialTerms);
}

QStringList RecorderSession::editAudioBaseline() const {
    // Empty when no baseline was taken, which resume() reads as unknown.
    return _editAudioBaseline.value_or(QStringList());
}

RecorderSession::Duration RecorderSession::displayDuration() const {
    return totalDuration() + _waveforms.liveDuration();
}

bool RecorderSession::hasPausedPlayhead() const {
    // A pause at zero does not count, so playback then goes by the selection or the cursor.
    return _editor.isPlaybackPaused() && _playbackPosition > Duration::zero();
}

// The order of the cases matters, since an insert also records. With 12 s of audio and 3 s of live
// samples, a mark gets 3000 in an insert but 15000 in a plain recording.
qint64 RecorderSession::currentStampMs() const {
    if (_timeline.insert) {
        return _waveforms.liveDuration().count();
    }
    if (_editor.isRecording()) {
        return wholeMilliseconds(displayDuration());
    }
    if (_editor.isPlaying() || hasPausedPlayhead()) {
        return wholeMilliseconds(_playbackPosition);
    }
    return wholeMilliseconds(_timeline.cursor.value_or(totalDuration()));
}

RecorderSession::Duration RecorderSession::cursorPositionFor(qint64 markMs) const {
    // A marker read from elsewhere can lie before the start; the cursor never does.
    const qint64 totalMs = wholeMilliseconds(totalDuration());
    const qint64 fromStart = std::max<qint64>(markMs, 0);
    // In a take of 10000 ms, a mark at 10400 puts the cursor at 10000. While the take has no
    // length there is no upper limit.
    return milliseconds{totalMs > 0 ? std::min(fromStart, totalMs) : fromStart};
}

bool RecorderSession::isCursorOn(qint64 markMs) const {
    // The cursor counts microseconds and marks count milliseconds, so a cursor at 1500300 µs is on
    // the mark at 1500.
    return _timeline.cursor && !_timeline.selection &&
           std::chrono::floor<milliseconds>(*_timeline.cursor) == cursorPositionFor(markMs);
}

QCoro::Task<> RecorderSession::resume(PendingTake take) {
    co_await guarded(this, _editor.restoreSession(take.segments, take.sessionDirectory));
    if (isEditMode()) {
        // Without a stored baseline, the audio as restored becomes the baseline, and only later
        // changes to it count.
        _editAudioBaseline = take.editAudioBaseline.isEmpty()
                                 ? audioShapeFingerprint(_editor.segments())
                                 : take.editAudioBaseline;
    }
    _timeline.verseMarkers = take.verseMarkers;
    _timeline.terms =
        normalizeTermAnnotations({.denials = take.termDenials.value_or(QList<TakeTermDenial>()),
                                  .marks = take.termMarks.value_or(QList<TakeTermMark>())});
    // Must follow the restoring of the session, because it looks up the editor's segments to know
    // which files need samples.
    _waveforms.restore(take.waveform);
}

QCoro::Task<> RecorderSession::loadStoredTake() {
    const bool isKnown = _options.initialDuration > milliseconds::zero();
    co_await guarded(this, _editor.loadExistingRecording(
                               *_options.filePath,
                               isKnown ? std::optional(_options.initialDuration) : std::nullopt));
    _editAudioBaseline = audioShapeFingerprint(_editor.segments());
    // Needs at least one loaded segment. The samples are tied to the present length; if that
    // settles at another value below, they no longer count as read from the audio.
    _waveforms.seed(_editor.segments().first(), _options.initialWaveform,
                    _options.waveformEnvelopeKnown
                        ? std::optional(wholeMilliseconds(totalDuration()))
                        : std::nullopt);
    co_await guarded(this, _editor.durationSettled());
}

void RecorderSession::report(const EditorError& error) {
    switch (error.kind) {
        using enum EditorError::Kind;
    case recordingInterrupted:
    case pauseRecording:
        emit noticed(
            {RecorderNotice::Kind::recordingFailed, error.cause, error.microphone, error.capture});
        break;
    case playback:
        emit noticed({RecorderNotice::Kind::playbackFailed});
        break;
    }
}

} // namespace orvel
