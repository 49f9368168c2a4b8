/*
 * Turns play, stop and seek requests into calls on the engine or the speech reader, and engine
 * signals into playhead changes. The reference picks the route: a passage read aloud, a passage's
 * files, or a single file. Commands and engine events meet in the shared playhead, so several
 * handlers first check whether a stop, a file switch or speech makes an event meaningless. The
 * choice to read aloud is fixed at a start and holds until the next start or forgetMode. Most
 * starts of audio run through startOrFallBack, which leaves the card stopped on failure and may
 * read the reference's text instead.
 */
#include "services/reference_playback/reference_transport.h"

#include "models/references/passage_timeline.h"
#include "models/references/playback_speed.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/passage_audio.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playback_speeds.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/reference_source_rule.h"
#include "services/reference_playback/reference_verse_ranges.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/single_file_audio.h"
#include "services/reference_playback/undo_unless_gone.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcReferencePlayer)

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

/// Whether a start of `reference` has audio to play: a take's file may have gone since it was
/// listed.
bool hasAudioToStart(const ReferenceAudio& reference) {
    if (reference.isScripture() && reference.passage) {
        return reference.passage->hasAudio();
    }
    // Only a recording's address is checked on disk. Content audio may be a web address, which
    // QFileInfo::exists would report as missing.
    const QString url = reference.audioUrl.value_or(QString());
    return !url.isEmpty() && (!reference.isRecording() || QFileInfo::exists(url));
}

/// Waits for a load of the passage, whether or not it landed.
QCoro::Task<> loaded(QCoro::Task<bool> load) {
    // Drops the bool so that the load fits startOrFallBack, which takes a task without a result.
    // An exception from the load still passes through, and that is what marks a failed start.
    std::ignore = co_await std::move(load);
}

} // namespace

ReferenceTransport::ReferenceTransport(TtsService& tts, Parts parts, ReferenceTransportHost& host,
                                       QObject* parent)
    : QObject(parent),
      _tts(tts),
      _playhead(parts.playhead),
      _engine(parts.engine),
      _speeds(parts.speeds),
      _passageAudio(parts.passageAudio),
      _readAloud(parts.readAloud),
      _singleFile(parts.singleFile),
      _ranges(parts.ranges),
      _inlineReading(parts.inlineReading),
      _sourceRule(parts.sourceRule),
      _host(host) {
    connect(&_engine, &SharedEngine::stateChanged, this,
            [this](PlayerState state) { onEngineState(state); });
    connect(&_engine, &SharedEngine::positionChanged, this,
            [this](milliseconds position) { onEnginePosition(position); });
    connect(&_engine, &SharedEngine::durationChanged, this,
            [this](milliseconds duration) { onEngineDuration(duration); });
    connect(&_engine, &SharedEngine::completed, this, [this] { onEngineCompleted(); });
}

bool ReferenceTransport::readsPassageAloud() const {
    const ReferenceAudio& current = _host.reference();
    if (!current.isScripture() || !current.passage) {
        return false;
    }
    // A stored false is a decision as much as a stored true: after a start that chose the
    // recording, the passage stays with it even if the source rule would now answer otherwise.
    return _readsAloud ? *_readsAloud : _sourceRule.scriptureShouldUseTts(current);
}

QCoro::Task<> ReferenceTransport::readAloudFrom(int verse) {
    // Set before anything is awaited, because speechOnly relies on it: from here on the engine's
    // states and completions are ignored and cannot disturb the reading.
    _readsAloud = true;
    _ranges.refitScriptureVerseRange();
    co_await _readAloud.playVerse(verse);
}

bool ReferenceTransport::speechOnly() const {
    const ReferenceAudio& current = _host.reference();
    return readsPassageAloud() || current.isInlineNote() ||
           (current.isFiaStep() && current.audioUrl.value_or(QString()).isEmpty());
}

QCoro::Task<> ReferenceTransport::togglePlayPause() {
    co_await _host.awaitPendingReferenceSwitch();
    // A copy, taken after the pending switch has settled. The host's reference can change while
    // this coroutine is suspended, and the later branches must keep judging the one that was asked
    // for.
    const ReferenceAudio current = _host.reference();
    if (_playhead.isPlaying()) {
        _playhead.setPreviewWindow(std::nullopt);
        if (readsPassageAloud()) {
            co_await _readAloud.togglePlayPause();
        } else {
            _engine.streamWatchdog().clear();
            // While a file loads the engine's states are no news: the card shows the pause
            // itself, and the load lands paused.
            if (_passageAudio.isSwitchingSegment()) {
                _playhead.setState(PlayerState::paused);
                _host.releasePlaybackFocusIfOwned();
            }
            co_await guarded(this, _engine.pause());
        }
        co_return;
    }
    if (current.isScripture() && current.passage) {
        // The order matters: the mode is decided first, then the verse range is refitted, and only
        // then is the selection tested, since the refit may change it.
        _readsAloud = _sourceRule.scriptureShouldUseTts(current);
        _ranges.refitScriptureVerseRange();
    }
    if (current.isScripture() && _ranges.scriptureSelection().range) {
        co_await _ranges.playRange();
        co_return;
    }
    if (current.isScripture() && readsPassageAloud()) {
        co_await _readAloud.togglePlayPause();
        co_return;
    }
    // A picked range goes before a plain resume, so pressing play with a range set plays that
    // stretch and not the rest of the audio.
    if ((current.isRecording() && _ranges.recordingSelection().range) ||
        (!current.isScripture() && !current.isRecording() && _ranges.genericRange())) {
        co_await startOrFallBack(_ranges.playRange());
        co_return;
    }
    co_await resumeOrStart();
}

QCoro::Task<> ReferenceTransport::resumeOrStart() {
    // A load that a pause made land paused is overtaken by one that plays from where it went.
    const auto landing = _passageAudio.landing();
    // A pending landing place wins over the playhead, and it is taken as it is, without the replay
    // rule.
    const milliseconds start =
        landing ? *landing : replaySafeStartPosition(_playhead.position(), durationForReplay());
    // A start of zero with the playhead beyond zero means going back to the beginning: at 60000 ms
    // with a start of 0 the paused engine is not resumed. A card paused at 0 is no restart and may
    // resume.
    const bool restarts = start == 0ms && _playhead.position() > 0ms;
    if (_playhead.state() == PlayerState::paused && !restarts) {
        // The playhead can be paused while the engine is not, as after a state was restored from
        // an earlier visit. Then there is nothing to resume, and the audio is loaded again from
        // the start position.
        if (!landing && _engine.state() == PlayerState::paused) {
            _playhead.setPreviewWindow(std::nullopt);
            if (co_await guarded(this, _passageAudio.resume())) {
                co_await _host.startedPlaying();
            }
            co_return;
        }
        // While the playhead is stopped and no preview runs, onEnginePosition drops positions, so
        // late ones cannot move the card before the new start plays.
        _playhead.holdState(PlayerState::stopped);
    }
    co_await startOrFallBack(startPlayback(start));
}

QCoro::Task<> ReferenceTransport::startOrFallBack(QCoro::Task<> start) {
    // C++ does not allow co_await inside a catch handler, so the failure is carried out in a flag
    // and the fallback is awaited after it.
    bool failed = false;
    try {
        co_await std::move(start);
    } catch (const std::exception& error) {
        qCInfo(lcReferencePlayer) << "A reference did not start:" << error.what();
        failed = true;
    }
    if (failed) {
        _engine.streamWatchdog().clear();
        co_await fallBackAfterFailedStart();
    }
}

QCoro::Task<> ReferenceTransport::fallBackAfterFailedStart() {
    try {
        // A release that fails is only logged, so that the card is still shown stopped and the
        // claim on playback is still given up.
        co_await guarded(this, _engine.engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not release the engine:" << error.what();
    }
    // A stretch that never sounded is not under way. The stop is shown also where the pause
    // before the start was held as one.
    _playhead.setPreviewWindow(std::nullopt);
    _playhead.holdState(PlayerState::stopped);
    emit changed();
    // The claim made for the start would outlast it: nothing plays that an interruption could
    // pause, and the engine, which never played, says nothing that would give it up.
    _host.releasePlaybackFocusIfOwned();
    // Something else was played while this start was under way: it is not read over.
    if (_host.playbackTakenByAnother()) {
        co_return;
    }
    const QString text = ReferenceSourceRule::inlineTtsTextFor(_host.reference());
    // Both a text and a voice for its locale are needed; without either the card simply stays
    // stopped.
    if (!text.isEmpty() &&
        _tts.hasVoiceForLocale(ReferenceSourceRule::inlineTtsLocale(_host.reference()))) {
        co_await _inlineReading.toggle(
            {.text = text,
             .locale = ReferenceSourceRule::inlineTtsLocale(_host.reference()),
             .normalizeReferences = !_host.reference().isAssist()});
    }
}

QCoro::Task<> ReferenceTransport::startPlayback(milliseconds start) {
    const ReferenceAudio current = _host.reference();
    if (!hasAudioToStart(current)) {
        // Nothing starts: the card shows the stop that a pause may have been held as.
        emit changed();
        co_return;
    }
    _playhead.setPreviewWindow(std::nullopt);
    if (current.isScripture() && current.passage) {
        // The length of the whole passage is shown before any file has loaded, since
        // onEngineDuration ignores passages.
        _playhead.setDuration(milliseconds(_passageAudio.timeline().totalMs()));
        emit changed();
        // A false result means the load did not end in playing, so the host is not told of a
        // start.
        if (co_await _passageAudio.positionAt(start.count(), true)) {
            co_await _host.startedPlaying();
        }
        co_return;
    }
    if (current.isRecording()) {
        // A recording without its details still starts; its length then comes from the engine
        // through onEngineDuration.
        if (current.recording) {
            _playhead.setDuration(current.recording->duration());
            emit changed();
        }
        co_await _singleFile.positionRecording(start.count(), true);
        co_return;
    }
    co_await _singleFile.positionGenericAudio(start.count(), true);
}

QCoro::Task<> ReferenceTransport::stop() {
    // A second stop returns at once and does not wait for the first to finish.
    if (_isStopping) {
        co_return;
    }
    _isStopping = true;
    _playhead.setPreviewWindow(std::nullopt);
    _engine.streamWatchdog().clear();
    // A load still under way must not start what was stopped.
    _engine.overtake();
    {
        // The inner block ends the guard before the playhead is updated, so isStopping is already
        // false when changed and positionChanged go out. The flag also falls when the engine's
        // stop throws.
        const auto stopped = undoUnlessGone(this, [this] { _isStopping = false; });
        co_await guarded(this, _engine.engine().stop());
    }
    // A load that this stop overtook may have stopped the engine already, which then says so no
    // more: the playhead follows the engine as it stands.
    onEngineState(_engine.state());
    _playhead.holdPosition(0ms);
    _playhead.setSegment(0);
    emit changed();
    emit positionChanged();
}

QCoro::Task<> ReferenceTransport::stopIfPlaying() {
    // A paused reference is left alone and so keeps its place.
    if (!_playhead.isPlaying()) {
        co_return;
    }
    if (readsPassageAloud()) {
        co_await _readAloud.stop(false);
    } else {
        co_await stop();
    }
}

QCoro::Task<> ReferenceTransport::seekAbsolute(milliseconds position) {
    co_await seekTo(position.count(), false);
}

QCoro::Task<> ReferenceTransport::seekRelative(int seconds) {
    co_await seekTo(_playhead.position().count() + qint64{seconds} * 1000, true);
}

QCoro::Task<> ReferenceTransport::seekTo(qint64 targetMs, bool clampTarget) {
    _playhead.setPreviewWindow(std::nullopt);
    _ranges.clearRangeOfReferenceKind();
    // Read before the first await, because loading may itself change the playhead's state and the
    // seek must keep what the listener had.
    const bool play = _playhead.isPlaying();
    const ReferenceAudio current = _host.reference();
    const auto within = [targetMs, clampTarget](qint64 totalMs) {
        // Relative seeks are held inside the length: 5 seconds back from 3000 ms gives -2000,
        // which becomes 0, and 5 forward from 58000 of 60000 becomes 60000. Absolute targets pass
        // unchanged. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow.
        return clampTarget ? std::clamp<qint64>(targetMs, 0, std::max<qint64>(totalMs, 0))
                           : targetMs;
    };
    if (readsPassageAloud()) {
        co_await _readAloud.positionAt(within(_host.scriptureTtsTimeline().duration.count()), play,
                                       std::nullopt);
    } else if (current.isScripture() && current.passage) {
        // Clamped there, where a chapter whose file has not been measured yet is not cut short.
        if (play) {
            // Only a seek that plays on can be a failed start. A paused seek goes straight to the
            // files, and an error from it reaches the caller.
            co_await playPassageOnAt(targetMs);
        } else {
            co_await _passageAudio.positionAt(targetMs, false);
        }
    } else if (current.isRecording()) {
        co_await _singleFile.positionRecording(within(_playhead.duration().count()), play);
    } else {
        co_await _singleFile.positionGenericAudio(within(_playhead.duration().count()), play);
    }
}

QCoro::Task<> ReferenceTransport::playPassageOnAt(qint64 ms) {
    // The card must not go on showing a start that failed.
    co_await startOrFallBack(loaded(_passageAudio.positionAt(ms, true)));
}

QCoro::Task<> ReferenceTransport::cycleScriptureTtsSpeed() {
    // Taken before the speed changes. The same place in a verse falls at another time at another
    // rate, so the remapping needs the old timeline as well as the new one.
    const ScriptureTtsTimeline before = _host.scriptureTtsTimeline();
    // Asked before the refit below, which may move the range so that it no longer matches the
    // preview window.
    const bool previewsRange = _playhead.previewWindow() &&
                               _ranges.scriptureSelection().isRange(*_playhead.previewWindow());
    co_await _speeds.cycleSpeech();
    const ScriptureTtsTimeline after = _host.scriptureTtsTimeline();
    _ranges.refitScriptureVerseRange();
    qint64 position = remapScriptureTtsPosition(before, after, _playhead.position().count());
    if (_playhead.isPlaying()) {
        // Speech that is sounding is started again at the remapped place; the range is passed on
        // only if it was what was being played, so the reading still ends where the range does.
        co_await _readAloud.positionAt(
            position, true, previewsRange ? _ranges.scriptureSelection().range : std::nullopt);
        co_return;
    }
    if (_playhead.state() == PlayerState::paused) {
        // A paused reading must stay in its own verse, so the remapped position is held within
        // that verse before it becomes the base for the ticker.
        position = clampHighlightMsToVerse(verseMarkerOffsets(after.markers), position,
                                           after.duration.count(), _playhead.ttsVerseIndex());
        _readAloud.setTickerBase(position);
    }
    _playhead.setDuration(after.duration);
    _playhead.setPosition(milliseconds(position));
    emit changed();
}

milliseconds ReferenceTransport::durationForReplay() const {
    const ReferenceAudio& current = _host.reference();
    if (current.isScripture() && current.passage) {
        // Passages and recordings bring their own length. The playhead's may be one restored from
        // a kept state, so it serves only where nothing better is known.
        return milliseconds(_passageAudio.timeline().totalMs());
    }
    if (current.isRecording() && current.recording) {
        return current.recording->duration();
    }
    return _playhead.duration();
}

// Following the engine

void ReferenceTransport::onEngineState(PlayerState state) {
    // A completed state is left to onEngineCompleted, which alone can tell the end of one file
    // from the end of the passage.
    if (speechOnly() || state == PlayerState::completed) {
        return;
    }
    // A segment switch stops the engine on the way to the next file; that is no pause, and the
    // claim on playback carries over.
    if (_passageAudio.isSwitchingSegment() && state != PlayerState::playing) {
        return;
    }
    _playhead.setState(state);
    if (state != PlayerState::playing) {
        _host.releasePlaybackFocusIfOwned();
    }
}

void ReferenceTransport::onEngineDuration(milliseconds duration) {
    // The engine knows only the file it has loaded. For a passage of three files of 100000 ms each
    // it would report 100000, where the card must show 300000.
    if (!_host.reference().isScripture() && duration != _playhead.duration()) {
        _playhead.setDuration(duration);
        emit changed();
    }
}

void ReferenceTransport::onEnginePosition(milliseconds position) {
    // Positions that arrive after a stop would move the playhead off the zero it was just set to.
    // A preview window lets them through, since a stretch may be starting while the playhead still
    // says stopped.
    if (_playhead.state() == PlayerState::stopped && !_playhead.previewWindow()) {
        return;
    }
    const ReferenceAudio& current = _host.reference();
    if (current.isScripture() && current.passage) {
        _passageAudio.handlePosition(position);
    } else {
        _singleFile.handlePosition(position);
    }
}

void ReferenceTransport::onEngineCompleted() {
    if (speechOnly()) {
        return;
    }
    // Tested before the passage's files, so that a preview running to the end of a file finishes
    // there and does not go on into the next chapter.
    if (_playhead.previewWindow()) {
        launch(_ranges.finishVersePreview());
        return;
    }
    const ReferenceAudio& current = _host.reference();
    if (current.isScripture() && current.passage) {
        // The order of the two tests matters: playNextFileIfAny starts a file as well as
        // answering, and must not be called while a switch is already under way.
        if (_passageAudio.isSwitchingSegment() || _passageAudio.playNextFileIfAny()) {
            return;
        }
    }
    // Reached by single files and by a passage with no file left: the card goes back to the start,
    // and playback is given up.
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setSegment(0);
    emit changed();
    emit positionChanged();
    _host.releasePlaybackFocusIfOwned();
}

void ReferenceTransport::showReadingEnd(ReadingEnd how) {
    switch (how) {
    case ReadingEnd::refused:
        // A refusal changes the state alone; position, duration and verse stay, so the card keeps
        // its place.
        _playhead.setState(PlayerState::stopped);
        return;
    case ReadingEnd::nothingLeft:
        // With nothing left to read, a card that is not playing is left as it is, while a playing
        // one ends as if the reading had finished.
        if (!_playhead.isPlaying()) {
            return;
        }
        [[fallthrough]];
    case ReadingEnd::finished:
        // The next play starts the passage again, not its last verse.
        _playhead.setTtsVerseIndex(0);
        break;
    // The verse index is kept here, unlike after a finished reading, though position and duration
    // are cleared just the same.
    case ReadingEnd::abandoned:
        break;
    }
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setDuration(0ms);
    emit changed();
    emit positionChanged();
    _host.releasePlaybackFocusIfOwned();
}

} // namespace orvel
