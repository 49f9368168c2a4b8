/*
 * Runs a passage card in one of two modes: recorded audio through `_audio`, or speech through
 * `_readAloud`. Most requests first note whether the passage is already active, switch to it if
 * not, set or drop the preview window, and only then position. The switch must come first, because
 * activation settles the mode, and with it the timeline that positions and windows are counted on.
 * Engine events come back through the two handlers and are passed to `_audio`, unless a completed
 * file ends a preview. Another card can take over during an await, so a switch that reports false
 * ends the request there.
 */
#include "services/reference_playback/passage_playback.h"

#include "models/references/reference_audio.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/card_states.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playback_focus.h"
#include "services/reference_playback/playback_mode_choice.h"
#include "services/reference_playback/playback_speeds.h"
#include "services/reference_playback/scripture_range_selection.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/understand_playback_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <algorithm>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcUnderstandPlayback)

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// `_audio` takes its services, card and engine from the `CardPlaybackParts` base and `*this` as
// its host; bases are constructed before members, so both exist by then.
PassagePlayback::PassagePlayback(CardPlaybackParts parts, ScriptureRangeSelection& selection,
                                 PassageReadAloud& readAloud, PlaybackSpeeds& speeds,
                                 QObject* parent)
    : QObject(parent),
      CardPlaybackParts(parts),
      _selection(selection),
      _readAloud(readAloud),
      _speeds(speeds),
      _audio(_services.core, _card, _engine, *this) {
    // Handed over as a call rather than a number, because the total grows as file lengths become
    // known.
    _selection.measureRecordingsBy(
        [this](const ScripturePassage& passage) { return _audio.totalMsOf(passage); });
    // This keeps the timeline in `_audio` in step with the card; a card that is not scripture
    // passes null, which leaves no passage to play.
    connect(&_card, &ActiveCard::activeCardChanged, this,
            [this] { _audio.setPassage(playedPassage()); });
    connect(&_audio, &PassageAudio::changed, this, &PassagePlayback::changed);
    connect(&_audio, &PassageAudio::audioUnavailable, this, &PassagePlayback::audioUnavailable);
}

void PassagePlayback::activate(const ScripturePassage& passage) {
    // Chosen anew on each activation. The total has to come from the same mode, since the speech
    // estimate and the recording are two different timelines.
    const bool usesTts = _modes.scriptureShouldUseTts(passage);
    const milliseconds total = usesTts ? _modes.scriptureTtsTimeline(passage).duration
                                       : milliseconds(_audio.totalMsOf(passage));
    _card.activateScripture(passage, _states.savedStateFor(scripturePassageKey(passage)), usesTts,
                            total);
}

qint64 PassagePlayback::recordingLengthOf(const ScripturePassage& passage) {
    // Measuring goes on in the background, so the sum returned now may still lack some files, and
    // a later call gives the fuller one.
    _audio.measure(passage);
    return _audio.totalMsOf(passage);
}

// The play button and positioning on the joined timeline

QCoro::Task<> PassagePlayback::play(ScripturePassage passage) {
    // The cases are tried in this order: a playing passage pauses, even with a range picked; a
    // picked range plays; a paused passage resumes; a passage meant for speech is read aloud;
    // anything else starts from its saved place.
    const bool active = _card.isPassage(passage);
    if (active && _card.state() == PlayerState::playing) {
        _card.setPreviewWindow(std::nullopt);
        if (_card.readsScriptureAloud()) {
            co_await _readAloud.togglePlayPause();
        } else {
            // A paused stream cannot show a start in time, so the watch ends before it could count
            // the stream as dead; `_audio.resume` takes it up again.
            _engine.streamWatchdog().clear();
            // A reload's stop is no news to the card, which shows the pause itself; the load
            // lands paused.
            if (_engine.isPositioning()) {
                _card.setState(PlayerState::paused);
            }
            co_await guarded(this, _engine.pause());
        }
        co_return;
    }
    // Comes before the resume below, so a paused card with a picked range plays that range from
    // its beginning instead of going on from where it paused.
    if (co_await playSelectedRangeIfAny(passage)) {
        co_return;
    }
    if (active && _card.state() == PlayerState::paused) {
        _card.setPreviewWindow(std::nullopt);
        if (_card.readsScriptureAloud()) {
            co_await _readAloud.togglePlayPause();
            co_return;
        }
        // A load that a pause made land paused is overtaken by one that plays from where it went.
        if (const auto landing = _audio.landing()) {
            co_await positionOrFallBack(landing->count(), true, false);
            co_return;
        }
        // C++ allows no `co_await` inside a catch handler, so the failure is only noted there and
        // acted on afterwards.
        bool failed = false;
        bool resumed = false;
        try {
            resumed = co_await guarded(this, _audio.resume());
        } catch (const std::exception& error) {
            qCInfo(lcUnderstandPlayback) << "Scripture could not resume:" << error.what();
            failed = true;
        }
        // A resume that returns false without throwing takes neither branch: nothing has started,
        // and the stream is not given up.
        if (failed) {
            co_await _audio.fallBack();
        } else if (resumed) {
            co_await startedPlaying();
        }
        co_return;
    }
    // From here on the passage is either not the active card, or active but neither playing nor
    // paused.
    if (_modes.scriptureShouldUseTts(passage)) {
        co_await readAloud(std::move(passage));
        co_return;
    }
    // The argument tells the focus whether speech comes next: false here for a recording, true in
    // `readAloud`.
    if (!co_await _focus.pauseCurrentPlaybackForSwitch(false)) {
        co_return;
    }
    activate(passage);
    _card.setPreviewWindow(std::nullopt);
    // `activate` has just put the saved place on the card, and that is what `position()` returns
    // here.
    co_await positionOrFallBack(_card.position().count(), true, true);
}

QCoro::Task<> PassagePlayback::positionOrFallBack(qint64 ms, bool play, bool forceReload) {
    // The result says whether a later positioning overtook this one; the callers here do nothing
    // afterwards that depends on it.
    std::ignore = co_await _audio.positionOrFallBack(ms, play, forceReload);
}

QCoro::Task<> PassagePlayback::finishPreview() {
    // A position past the stretch's end and the end of a file both lead here, so there may be no
    // window left to finish.
    if (!_card.previewWindow()) {
        co_return;
    }
    const VerseWindow finished = *_card.takePreviewWindow();
    co_await guarded(this, _engine.engine().pause());
    // The card may have lost its passage while the pause was awaited.
    if (!_card.passage()) {
        co_return;
    }
    // The range is looked up again after the pause. If 12000 to 30000 ms was played and is still
    // picked, the playhead returns to 12000, paused; if the selection has changed, it stays where
    // it stopped.
    const auto selected = _selection.windowFor(*_card.passage());
    if (selected && selected->startMs == finished.startMs && selected->endMs == finished.endMs) {
        co_await positionOrFallBack(selected->startMs, false, false);
    }
}

// The engine's events

void PassagePlayback::handleEnginePosition(milliseconds position) {
    _audio.handlePosition(position);
}

bool PassagePlayback::handleEngineCompleted() {
    if (_card.previewWindow()) {
        // Launched rather than awaited, as this plain function has to answer at once; true keeps
        // the caller from stopping the card.
        launch(finishPreview());
        return true;
    }
    return _audio.playNextFileIfAny();
}

// What the passage's chapter files need of the tab

const ScripturePassage* PassagePlayback::playedPassage() const {
    // The pointer leads to the passage the card holds, so it is good only until the card changes.
    return _card.isScripture() && _card.passage() ? &*_card.passage() : nullptr;
}

QString PassagePlayback::playedKey() const {
    return _card.key().value_or(QString());
}

void PassagePlayback::claimPlaybackFocus() {
    _focus.claim();
}

bool PassagePlayback::ignoresPositions() const {
    // `readAloudFrom` sets this flag too, so after a fallback the engine's late positions count
    // for nothing.
    return _card.scriptureUsesTts();
}

bool PassagePlayback::playbackTakenByAnother() const {
    return _focus.isTakenByAnother();
}

std::optional<AudioSource> PassagePlayback::passageAudioSource(const QString& address) {
    return _modes.contentAudioSource(address);
}

QCoro::Task<> PassagePlayback::stop() {
    return _focus.stopAudio();
}

QCoro::Task<> PassagePlayback::startedPlaying() {
    return _focus.giveWayIfOvertaken();
}

ScriptureTtsTimeline PassagePlayback::scriptureTtsTimeline(const ScripturePassage& passage) const {
    return _modes.scriptureTtsTimeline(passage);
}

QString PassagePlayback::scriptureTtsLocale(const ScripturePassage& passage) const {
    return _modes.scriptureTtsLocale(passage);
}

QString PassagePlayback::scriptureLanguage(const ScripturePassage& passage) const {
    return _modes.scriptureLanguage(passage);
}

QCoro::Task<> PassagePlayback::readAloudFrom(int verse) {
    _card.setScriptureUsesTts(true);
    emit changed();
    co_await _readAloud.playVerse(verse);
}

void PassagePlayback::giveUpPassageAudio() {
    _card.setPreviewWindow(std::nullopt);
    _card.clear();
    _focus.releaseIfOwned();
}

void PassagePlayback::showAudioUnavailable(const ScripturePassage& passage) {
    emit audioUnavailable(_modes.scriptureLanguage(passage));
}

// Read aloud, selections and moves

QCoro::Task<> PassagePlayback::readAloud(ScripturePassage passage) {
    // Without verses to read, the press does nothing and gives no notice; the notice below is for
    // a missing voice.
    if (_modes.scriptureTtsTimeline(passage).markers.isEmpty()) {
        co_return;
    }
    // Checked before the switch, so a passage that cannot be spoken leaves the current playback
    // alone.
    if (!_services.core.tts.hasVoiceForLocale(_modes.scriptureTtsLocale(passage))) {
        showAudioUnavailable(passage);
        co_return;
    }
    if (_card.isPassage(passage)) {
        co_await _readAloud.togglePlayPause();
        co_return;
    }
    if (!co_await _focus.pauseCurrentPlaybackForSwitch(true)) {
        co_return;
    }
    activate(passage);
    _card.setPreviewWindow(std::nullopt);
    co_await _readAloud.positionAt(_card.position().count(), true, std::nullopt);
}

QCoro::Task<bool> PassagePlayback::playSelectedRangeIfAny(ScripturePassage passage) {
    if (!_selection.selectionFor(passage)) {
        co_return false;
    }
    // Noted before the switch, after which the passage would count as active in any case; it
    // decides below whether the file is loaded anew.
    const bool active = _card.isPassage(passage);
    if (!co_await activateForMove(passage, active)) {
        // Another card took over while this one's press parked the card before.
        co_return true;
    }
    // Taken after the card became active, on the timeline of its mode.
    const auto window = _selection.windowFor(passage);
    if (!window) {
        co_return false;
    }
    // The card's window is what `finishPreview` and `handleEngineCompleted` go by, so it is set
    // before playback starts.
    _card.setPreviewWindow(window);
    if (_card.scriptureUsesTts()) {
        co_await _readAloud.positionAt(window->startMs, true, window);
    } else {
        co_await positionOrFallBack(window->startMs, true, !active);
    }
    co_return true;
}

QCoro::Task<bool> PassagePlayback::activateForMove(const ScripturePassage& passage, bool active) {
    if (active) {
        co_return true;
    }
    if (!co_await _focus.pauseCurrentPlaybackForSwitch(_modes.passageUsesTts(passage))) {
        co_return false;
    }
    // Reached only when the switch went through; otherwise the passage stays inactive and the
    // callers leave the selection and playhead alone.
    activate(passage);
    co_return true;
}

QCoro::Task<> PassagePlayback::moveTo(bool active, bool playing, qint64 target) {
    if (_card.scriptureUsesTts()) {
        co_await _readAloud.positionAt(target, playing, std::nullopt);
    } else {
        co_await positionOrFallBack(target, playing, !active);
    }
}

QCoro::Task<> PassagePlayback::seekRelative(ScripturePassage passage, int seconds) {
    const PreservedPlaybackState state = _states.viewStateFor(scripturePassageKey(passage));
    // Widened before multiplying, so the product is 64-bit. At 4000 ms a step of -10 seconds gives
    // -6000, which the clamp below turns into 0.
    const qint64 wanted = state.position.count() + qint64(seconds) * 1000;
    const qint64 target =
        _modes.passageUsesTts(passage)
            ? std::clamp<qint64>(wanted, 0, std::max<qint64>(_modes.playbackTotalMs(passage), 0))
            : _audio.clampedOf(passage, wanted);
    co_await seekAbsolute(std::move(passage), milliseconds(target));
}

QCoro::Task<> PassagePlayback::seekAbsolute(ScripturePassage passage, milliseconds position) {
    // This and the playing state are read before the switch changes them, so a card that was not
    // playing is moved without starting.
    const bool active = _card.isPassage(passage);
    const bool playing =
        _states.viewStateFor(scripturePassageKey(passage)).playerState == PlayerState::playing;
    if (!co_await activateForMove(passage, active)) {
        co_return;
    }
    // Dropped only after the switch succeeded; otherwise the next press of play would jump back to
    // the picked range.
    _selection.clear();
    _card.setPreviewWindow(std::nullopt);
    co_await moveTo(active, playing, position.count());
}

QCoro::Task<> PassagePlayback::navigateToVerse(ScripturePassage passage, int index) {
    if (_selection.holdsVerse(passage, index)) {
        _selection.clear();
        co_return;
    }
    if (const auto window = _modes.scriptureVerseWindowForIndex(passage, index)) {
        co_await seekAbsolute(std::move(passage), milliseconds(window->startMs));
    }
}

QCoro::Task<> PassagePlayback::seekToAdjacentVerse(ScripturePassage passage, int direction) {
    const bool active = _card.isPassage(passage);
    const PreservedPlaybackState state = _states.viewStateFor(scripturePassageKey(passage));
    const bool playing = state.playerState == PlayerState::playing;
    if (!co_await activateForMove(passage, active)) {
        co_return;
    }
    _selection.clear();
    _card.setPreviewWindow(std::nullopt);
    const auto window =
        adjacentVerseWindowAtOffsets(_modes.playbackMarkerOffsets(passage), state.position.count(),
                                     _modes.playbackTotalMs(passage), direction);
    // When no neighbour is found the playhead stays put, though the passage has become active and
    // the selection is gone.
    if (window) {
        co_await moveTo(active, playing, window->startMs);
    }
}

QCoro::Task<> PassagePlayback::cycleSpeechSpeed(ScripturePassage passage) {
    // The timeline and the window comparison are taken before the speed changes, since both are
    // counted in times at the old rate.
    const ScriptureTtsTimeline before = _modes.scriptureTtsTimeline(passage);
    const QString key = scripturePassageKey(passage);
    const bool previewsSelection =
        _card.previewWindow() && _selection.windowFor(passage) == _card.previewWindow();
    co_await _speeds.cycleSpeech();
    const ScriptureTtsTimeline after = _modes.scriptureTtsTimeline(passage);
    qint64 ms =
        remapScriptureTtsPosition(before, after, _states.viewStateFor(key).position.count());
    const bool active = _card.isPassage(passage) && _card.scriptureUsesTts();
    if (active && _card.state() == PlayerState::playing) {
        // `positionAt` stops the utterance and speaks the verse at `ms` again from its beginning,
        // at the new speed.
        co_await _readAloud.positionAt(
            ms, true, previewsSelection ? _selection.windowFor(passage) : std::nullopt);
        co_return;
    }
    if (active && _card.state() == PlayerState::paused) {
        // Keeps the converted place inside the verse that is due to be spoken, and the ticker's
        // base follows so that it agrees with the playhead.
        ms = clampHighlightMsToVerse(verseMarkerOffsets(after.markers), ms, after.duration.count(),
                                     _card.ttsVerseIndex());
        _readAloud.setTickerBase(ms);
    }
    if (active) {
        _card.setPosition(milliseconds(ms), after.duration);
    }
    // Position and duration are saved together, so that both belong to the new timeline, for a
    // card that is not active too.
    PreservedPlaybackState saved = _states.savedStateFor(key);
    saved.position = milliseconds(ms);
    saved.duration = after.duration;
    _states.setSavedState(key, saved);
    emit changed();
}

} // namespace orvel
