#include "services/reference_playback/passage_playback.h"

#include "models/references/reference_audio.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/card_states.h"
#include "services/reference_playback/passage_position.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playback_focus.h"
#include "services/reference_playback/playback_mode_choice.h"
#include "services/reference_playback/playback_speeds.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/reference_playback/scripture_range_selection.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/understand_playback_services.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcUnderstandPlayback)

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

PassagePlayback::PassagePlayback(CardPlaybackParts parts, ScriptureRangeSelection& selection,
                                 PassageReadAloud& readAloud, PlaybackSpeeds& speeds,
                                 QObject* parent)
    : QObject(parent),
      CardPlaybackParts(parts),
      _selection(selection),
      _readAloud(readAloud),
      _speeds(speeds) {}

void PassagePlayback::activate(const ScripturePassage& passage) {
    const bool usesTts = _modes.scriptureShouldUseTts(passage);
    const milliseconds total =
        usesTts ? _modes.scriptureTtsTimeline(passage).duration : passage.totalDuration();
    _card.activateScripture(passage, _states.savedStateFor(scripturePassageKey(passage)), usesTts,
                            total);
}

// The play button and positioning on the joined timeline

QCoro::Task<> PassagePlayback::play(ScripturePassage passage) {
    const bool active = _card.isPassage(passage);
    if (active && _card.state() == PlayerState::playing) {
        _card.setPreviewWindow(std::nullopt);
        if (_card.readsScriptureAloud()) {
            co_await _readAloud.togglePlayPause();
        } else {
            _engine.streamWatchdog().clear();
            co_await guarded(this, _engine.engine().pause());
        }
        co_return;
    }
    if (co_await playSelectedRangeIfAny(passage)) {
        co_return;
    }
    if (active && _card.state() == PlayerState::paused) {
        _card.setPreviewWindow(std::nullopt);
        if (_card.readsScriptureAloud()) {
            co_await _readAloud.togglePlayPause();
            co_return;
        }
        _focus.claim();
        bool resumed = true;
        try {
            co_await guarded(this, _engine.engine().resume());
        } catch (const std::exception& error) {
            qCInfo(lcUnderstandPlayback) << "Scripture could not resume:" << error.what();
            resumed = false;
        }
        if (!resumed) {
            co_await handleDeadStream();
        }
        co_return;
    }
    if (_modes.scriptureShouldUseTts(passage)) {
        co_await readAloud(std::move(passage));
        co_return;
    }
    co_await _focus.pauseCurrentPlaybackForSwitch(false);
    activate(passage);
    _card.setPreviewWindow(std::nullopt);
    co_await positionOrFallBack(_card.position().count(), true, true);
}

QCoro::Task<> PassagePlayback::positionAt(qint64 ms, bool play, bool forceReload) {
    if (!_card.passage()) {
        co_return;
    }
    const PassageTimeline timeline(*_card.passage());
    const qint64 total = _card.passage()->totalDuration().count();
    const qint64 target = std::clamp<qint64>(ms, 0, std::max<qint64>(total, 0));
    const auto place = timeline.locate(target);
    if (!place) {
        co_return;
    }
    const quint64 generation = _engine.beginPositioning();
    try {
        co_await loadSegment(*place, play, forceReload, generation);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        // A failure leaves what the cards show alone; one of a load that a newer one overtook is
        // no longer news.
        if (!_engine.isOvertaken(generation)) {
            _engine.setPositioning(false);
            _engine.streamWatchdog().clear();
            throw;
        }
    }
    if (_engine.isOvertaken(generation)) {
        co_return;
    }
    _engine.setPositioning(false);
    _card.setPosition(milliseconds(target), milliseconds(total));
    emit changed();
    if (play) {
        co_await _focus.giveWayIfOvertaken();
    }
}

QCoro::Task<> PassagePlayback::loadSegment(PassageTimeline::FilePosition place, bool play,
                                           bool forceReload, quint64 generation) {
    const PassageTimeline timeline(*_card.passage());
    PlaybackAudioEngine& engine = _engine.engine();
    // Parked or overtaken while the engine was busy: the rest belongs to a card no longer shown.
    const auto overtaken = [this, generation] { return _engine.isOvertaken(generation); };
    _engine.setPositioning(true);
    if (forceReload || place.segment != _card.segment() || _card.state() == PlayerState::stopped) {
        _card.setSegment(place.segment);
        co_await guarded(this, engine.stop());
        if (overtaken()) {
            co_return;
        }
        if (play) {
            _focus.claim();
        }
        const QString& url = timeline.audioUrl(place.segment);
        const auto source = _modes.contentAudioSource(url);
        if (!source) {
            throw PlaybackException(u"The passage's audio is not installed content"_s);
        }
        if (const double rate = _services.state.settings().playbackRate(); rate != 1.0) {
            co_await guarded(this, engine.setPlaybackRate(rate));
            if (overtaken()) {
                co_return;
            }
        }
        if (play) {
            // Armed before the call, since the engine answers only once sound has started, and a
            // dead stream never does.
            _engine.watchStreamStart(url, _services.sources,
                                     [this] { launch(handleDeadStream()); });
            co_await guarded(this, engine.play(*source, milliseconds(place.fileMs)));
        } else {
            co_await guarded(this, engine.setSource(*source));
            if (!overtaken()) {
                co_await guarded(this, engine.seek(milliseconds(place.fileMs)));
            }
            if (!overtaken()) {
                co_await guarded(this, engine.pause());
            }
        }
        // The next file opens while this one plays, so that the join is not heard. A stream is
        // asked for only when its turn comes.
        const int next = place.segment + 1;
        if (!overtaken() && next < timeline.segmentCount()) {
            const QString& nextUrl = timeline.audioUrl(next);
            if (const auto nextSource = _services.sources.playsOffline(nextUrl)
                                            ? _modes.contentAudioSource(nextUrl)
                                            : std::nullopt) {
                engine.preload(*nextSource, milliseconds(timeline.segmentStartMs(next)));
            }
        }
    } else {
        co_await _engine.seekLoaded(milliseconds(place.fileMs), play, generation);
    }
}

QCoro::Task<> PassagePlayback::positionOrFallBack(qint64 ms, bool play, bool forceReload) {
    bool failed = false;
    try {
        co_await positionAt(ms, play, forceReload);
    } catch (const std::exception& error) {
        qCInfo(lcUnderstandPlayback) << "Scripture audio could not be played:" << error.what();
        failed = true;
    }
    if (failed && play) {
        co_await handleDeadStream();
    }
}

QCoro::Task<> PassagePlayback::advanceSegment() {
    if (!_card.passage()) {
        co_return;
    }
    const PassageTimeline timeline(*_card.passage());
    const int next = _card.segment() + 1;
    if (next >= timeline.segmentCount()) {
        co_await _focus.stopAudio();
        co_return;
    }
    co_await positionOrFallBack(timeline.segmentStartOffsetMs(next), true, false);
}

QCoro::Task<> PassagePlayback::finishPreview() {
    if (!_card.previewWindow()) {
        co_return;
    }
    const VerseWindow finished = *_card.takePreviewWindow();
    co_await guarded(this, _engine.engine().pause());
    if (!_card.passage()) {
        co_return;
    }
    const auto selected = _selection.windowFor(*_card.passage());
    if (selected && selected->startMs == finished.startMs && selected->endMs == finished.endMs) {
        co_await positionOrFallBack(selected->startMs, false, false);
    }
}

// The engine's events

void PassagePlayback::handleEnginePosition(milliseconds position) {
    if (_engine.isPositioning() || _card.scriptureUsesTts() || !_card.passage()) {
        return;
    }
    const PassageTimeline timeline(*_card.passage());
    const auto step =
        passagePositionStep(timeline, _card.segment(), position.count(), _card.previewWindow());
    switch (step.kind) {
    case PassagePositionStep::Kind::ignore:
        return;
    case PassagePositionStep::Kind::show:
        if (!_card.isSettlingAt(step.passageMs)) {
            _card.setPosition(milliseconds(step.passageMs), milliseconds(timeline.totalMs()));
        }
        return;
    case PassagePositionStep::Kind::finishPreview:
        launch(finishPreview());
        return;
    case PassagePositionStep::Kind::nextFile:
        launch(advanceSegment());
        return;
    case PassagePositionStep::Kind::end:
        launch(_focus.stopAudio());
        return;
    }
}

bool PassagePlayback::handleEngineCompleted() {
    if (_card.previewWindow()) {
        launch(finishPreview());
        return true;
    }
    if (_card.segment() + 1 < PassageTimeline(*_card.passage()).segmentCount()) {
        launch(advanceSegment());
        return true;
    }
    return false;
}

// Streams that never start

QCoro::Task<> PassagePlayback::handleDeadStream() {
    _engine.streamWatchdog().clear();
    if (!_card.isScripture() || !_card.passage()) {
        co_return;
    }
    const ScripturePassage dead = *_card.passage();
    const auto reached = verseReachedByStream(dead, _card.position(), _card.segment());
    const std::optional<VerseWindow> previewed = _card.previewWindow();
    _engine.overtake();
    try {
        co_await guarded(this, _engine.engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcUnderstandPlayback) << "Could not release a dead stream:" << error.what();
    }
    if (!_card.isPassage(dead)) {
        co_return;
    }
    const ScriptureTtsTimeline timeline = _modes.scriptureTtsTimeline(dead);
    if (!timeline.markers.isEmpty() &&
        _services.tts.hasVoiceForLocale(_modes.scriptureTtsLocale(dead))) {
        _card.setScriptureUsesTts(true);
        emit changed();
        // A selection being played goes on as the same verses, read aloud.
        const auto selection = _selection.selectionFor(dead);
        if (previewed && selection && selection->firstVerse) {
            co_await _readAloud.playVerse(*selection->firstVerse, selection->window);
            co_return;
        }
        const int verse =
            std::clamp(reached ? reached->index : 0, 0, int(timeline.markers.size()) - 1);
        co_await _readAloud.playVerse(verse);
        co_return;
    }
    _card.setPreviewWindow(std::nullopt);
    _card.clear();
    _focus.releaseIfOwned();
    showAudioUnavailable(dead);
}

void PassagePlayback::showAudioUnavailable(const ScripturePassage& passage) {
    emit audioUnavailable(_modes.scriptureLanguage(passage));
}

// Read aloud, selections and moves

QCoro::Task<> PassagePlayback::readAloud(ScripturePassage passage) {
    if (_modes.scriptureTtsTimeline(passage).markers.isEmpty()) {
        co_return;
    }
    if (!_services.tts.hasVoiceForLocale(_modes.scriptureTtsLocale(passage))) {
        showAudioUnavailable(passage);
        co_return;
    }
    if (_card.isPassage(passage)) {
        co_await _readAloud.togglePlayPause();
        co_return;
    }
    co_await _focus.pauseCurrentPlaybackForSwitch(true);
    activate(passage);
    _card.setPreviewWindow(std::nullopt);
    co_await _readAloud.positionAt(_card.position().count(), true, std::nullopt);
}

QCoro::Task<bool> PassagePlayback::playSelectedRangeIfAny(ScripturePassage passage) {
    if (!_selection.selectionFor(passage)) {
        co_return false;
    }
    const bool active = _card.isPassage(passage);
    co_await activateForMove(passage, active);
    // Taken after the card became active, on the timeline of its mode.
    const auto window = _selection.windowFor(passage);
    if (!window) {
        co_return false;
    }
    _card.setPreviewWindow(window);
    if (_card.scriptureUsesTts()) {
        co_await _readAloud.positionAt(window->startMs, true, window);
    } else {
        co_await positionOrFallBack(window->startMs, true, !active);
    }
    co_return true;
}

QCoro::Task<> PassagePlayback::activateForMove(const ScripturePassage& passage, bool active) {
    if (!active) {
        co_await _focus.pauseCurrentPlaybackForSwitch(_modes.passageUsesTts(passage));
        activate(passage);
    }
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
    const qint64 target = std::clamp<qint64>(state.position.count() + qint64(seconds) * 1000, 0,
                                             std::max<qint64>(_modes.playbackTotalMs(passage), 0));
    co_await seekAbsolute(std::move(passage), milliseconds(target));
}

QCoro::Task<> PassagePlayback::seekAbsolute(ScripturePassage passage, milliseconds position) {
    const bool active = _card.isPassage(passage);
    const bool playing =
        _states.viewStateFor(scripturePassageKey(passage)).playerState == PlayerState::playing;
    co_await activateForMove(passage, active);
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
    co_await activateForMove(passage, active);
    _selection.clear();
    _card.setPreviewWindow(std::nullopt);
    const auto window =
        adjacentVerseWindowAtOffsets(_modes.playbackMarkerOffsets(passage), state.position.count(),
                                     _modes.playbackTotalMs(passage), direction);
    if (window) {
        co_await moveTo(active, playing, window->startMs);
    }
}

QCoro::Task<> PassagePlayback::cycleSpeechSpeed(ScripturePassage passage) {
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
        co_await _readAloud.positionAt(
            ms, true, previewsSelection ? _selection.windowFor(passage) : std::nullopt);
        co_return;
    }
    if (active && _card.state() == PlayerState::paused) {
        ms = clampHighlightMsToVerse(verseMarkerOffsets(after.markers), ms, after.duration.count(),
                                     _card.ttsVerseIndex());
        _readAloud.setTickerBase(ms);
    }
    if (active) {
        _card.setPosition(milliseconds(ms), after.duration);
    }
    PreservedPlaybackState saved = _states.savedStateFor(key);
    saved.position = milliseconds(ms);
    saved.duration = after.duration;
    _states.setSavedState(key, saved);
    emit changed();
}

} // namespace orvel
