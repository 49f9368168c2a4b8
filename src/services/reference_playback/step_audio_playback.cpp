/*
 * Plays, seeks and replays a study step's recorded file on an engine shared with the tab's other
 * cards. A press or seek turns the step's address into a source, makes the step the active card if
 * it was not, and goes on to positionSource, which loads and places it. Engine positions come back
 * through handleEnginePosition, which moves the playhead and ends a picked stretch. Failures end
 * in handleDeadStep, which falls back to speech or a notice. Other presses can run during a
 * co_await, so state read before one is checked again where it matters.
 */
#include "services/reference_playback/step_audio_playback.h"

#include "models/references/playback_speed.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/card_states.h"
#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/playback_focus.h"
#include "services/reference_playback/playback_mode_choice.h"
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

StepAudioPlayback::StepAudioPlayback(CardPlaybackParts parts, InlineReading& reading,
                                     QObject* parent)
    : QObject(parent), CardPlaybackParts(parts), _reading(reading) {}

double StepAudioPlayback::playbackRate() const {
    return _services.core.state.settings().playbackRate();
}

void StepAudioPlayback::activate(const QString& key) {
    _card.activateStep(key, _states.savedStateFor(key));
}

bool StepAudioPlayback::usesTts(const StepAudio& step) const {
    return _reading.isLive(step.key, step.speechText) ||
           _modes.contentAudioShouldUseTts(step.audioUrl, step.locale);
}

QCoro::Task<> StepAudioPlayback::play(StepAudio step) {
    // A coroutine may not co_await inside a catch handler, so the failure is only noted there and
    // dealt with after it.
    bool failed = false;
    try {
        const auto source = _modes.contentAudioSource(step.audioUrl);
        if (!source) {
            throw PlaybackException(u"The step's audio is not installed content"_s);
        }
        co_await playSource(step.key, *source);
    } catch (const std::exception& error) {
        qCInfo(lcUnderstandPlayback) << "A study step could not be played:" << error.what();
        failed = true;
    }
    if (failed) {
        co_await handleDeadStep(std::move(step));
    }
}

QCoro::Task<> StepAudioPlayback::playSource(QString key, AudioSource source) {
    // These describe the active card, which may still be another step. They are used only where
    // sameActive holds; after a switch the start is worked out again.
    const milliseconds shownStart = replaySafeStartPosition(_card.position(), _card.duration());
    // A start of 0 for a playhead beyond 0 means that the track is to be replayed, so a step
    // paused at its end is not resumed.
    const bool atEnd = shownStart == 0ms && _card.position() > 0ms;
    const bool sameActive = _card.isStep(key);
    if (sameActive && _card.state() == PlayerState::playing) {
        co_await guarded(this, _engine.pause());
        co_return;
    }
    // A picked stretch comes before resuming: with 4000 to 9000 ms picked and the step paused at
    // 6000, a press starts at 4000 again.
    if (_range && _range->key == key) {
        if (!sameActive) {
            if (!co_await _focus.pauseCurrentPlaybackForSwitch(false)) {
                co_return;
            }
            activate(key);
        }
        // While the other card was parked, the stretch may have been let go or picked on another
        // step: the step then plays from where it was.
        const qint64 from =
            _range && _range->key == key
                ? _range->window.startMs
                : replaySafeStartPosition(_card.position(), _card.duration()).count();
        co_await positionSource(std::move(source), from, !sameActive, true);
        co_return;
    }
    if (sameActive && _card.state() == PlayerState::paused && !atEnd) {
        co_await _focus.parkReadingForResume();
        // Parking a reading waits, and another card may have been made active meanwhile; resuming
        // the engine could then start the wrong sound.
        if (!_card.isStep(key)) {
            co_return;
        }
        // A paused card does not prove that the engine still holds its file. Otherwise the file is
        // loaded again and played from the position shown.
        if (_engine.state() == PlayerState::paused) {
            if (co_await guarded(this, _engine.resume())) {
                co_await _focus.giveWayIfOvertaken();
            }
        } else {
            co_await positionSource(std::move(source), shownStart.count(), true, true);
        }
        co_return;
    }
    if (!co_await _focus.pauseCurrentPlaybackForSwitch(false)) {
        co_return;
    }
    activate(key);
    // Read only after activate, which puts the step's own saved state on the card.
    const milliseconds start = replaySafeStartPosition(_card.position(), _card.duration());
    co_await positionSource(std::move(source), start.count(), true, true);
}

QCoro::Task<> StepAudioPlayback::positionSource(AudioSource source, qint64 ms, bool reload,
                                                bool play) {
    // A known duration bounds the target at both ends: 75000 in a track of 60000 ms becomes 60000.
    // While the duration is unknown, only negative values are raised to 0.
    const qint64 target = _card.duration() >= 1ms
                              ? std::clamp<qint64>(ms, 0, _card.duration().count())
                              : std::max<qint64>(ms, 0);
    const bool needsReload =
        reload || !ActiveCard::isLoaded(_card.state()) || !ActiveCard::isLoaded(_engine.state());
    PlaybackAudioEngine& engine = _engine.engine();
    const milliseconds at(target);
    // Parked or overtaken while the engine was busy: the rest belongs to a card no longer shown.
    const quint64 generation = _engine.beginPositioning();
    const auto overtaken = [this, generation] { return _engine.isOvertaken(generation); };
    if (!needsReload) {
        co_await _engine.seekLoaded(at, play, generation);
    } else if (play) {
        _focus.claim();
        // The engine tells of playing only once a stream has come: meanwhile the card shows the
        // start, so that a press, leaving the tab or another player pauses it.
        if (source.kind == AudioSource::Kind::url && _card.state() != PlayerState::playing) {
            _card.setState(PlayerState::playing);
        }
        // Also at 1.0: the engine may keep the speed that the passage last played at, since a
        // speed chosen on the other tab reaches only that tab's engine.
        co_await guarded(this, engine.setPlaybackRate(playbackRate()));
        if (overtaken()) {
            co_return;
        }
        try {
            co_await guarded(this, engine.play(std::move(source), at));
        } catch (const std::exception&) {
            // A stream may take a minute to fail. The user who paused the step meanwhile, or
            // played another card, is not read the step aloud nor told that it failed.
            if (!overtaken() && !_engine.landsPaused(generation)) {
                throw;
            }
            qCInfo(lcUnderstandPlayback) << "A study step failed to open once no longer wanted";
        }
    } else {
        // Loads without playing: the engine is left paused at the target. A newer positioning may
        // begin during a wait, and the remaining steps would then disturb it, so the generation is
        // checked before each.
        co_await guarded(this, engine.setSource(std::move(source)));
        if (!overtaken()) {
            co_await guarded(this, engine.seek(at));
        }
        if (!overtaken()) {
            co_await guarded(this, engine.setPlaybackRate(playbackRate()));
        }
        if (!overtaken()) {
            co_await guarded(this, engine.pause());
        }
    }
    if (overtaken()) {
        co_return;
    }
    _card.setPosition(at, _card.duration());
    if (play) {
        co_await _focus.giveWayIfOvertaken();
    }
}

QCoro::Task<> StepAudioPlayback::handleDeadStep(StepAudio step) {
    try {
        // Release has its own try, since an engine that cannot let go must not keep the user from
        // the speech or the notice below.
        co_await guarded(this, _engine.engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcUnderstandPlayback) << "Could not release a failed step:" << error.what();
    }
    if (_card.isStep(step.key)) {
        _card.clear();
    }
    // Something else was played while the step would not start: it is not read over.
    if (_focus.isTakenByAnother()) {
        co_return;
    }
    if (!step.speechText.isEmpty() && _services.core.tts.canSpeak(step.locale)) {
        co_await _reading.toggle({.key = step.key, .text = step.speechText, .locale = step.locale});
        co_return;
    }
    _focus.releaseIfOwned();
    emit audioUnavailable(step.language.isEmpty() ? u"eng"_s : step.language);
}

QCoro::Task<> StepAudioPlayback::seekAbsolute(StepAudio step, milliseconds position) {
    co_await seekTo(std::move(step), position.count(), 0);
}

QCoro::Task<> StepAudioPlayback::seekRelative(StepAudio step, int seconds) {
    co_await seekTo(std::move(step), std::nullopt, seconds);
}

QCoro::Task<> StepAudioPlayback::seekTo(StepAudio step, std::optional<qint64> absoluteMs,
                                        int seconds) {
    const PreservedPlaybackState state = _states.viewStateFor(step.key);
    const bool playing = state.playerState == PlayerState::playing;
    const bool sameActive = _card.isStep(step.key);
    // A relative seek counts from the position shown: 12000 ms plus 15 s in a track of 20000 gives
    // 27000, cut to 20000. The inner max keeps the upper bound from falling below 0, which
    // std::clamp does not allow. An absolute target is bounded in positionSource.
    const qint64 target =
        absoluteMs.value_or(std::clamp<qint64>(state.position.count() + qint64(seconds) * 1000, 0,
                                               std::max<qint64>(state.duration.count(), 0)));
    const auto source = _modes.contentAudioSource(step.audioUrl);
    if (!source) {
        co_return;
    }
    if (!sameActive) {
        if (!co_await _focus.pauseCurrentPlaybackForSwitch(false)) {
            co_return;
        }
        activate(step.key);
    }
    // A stretch left in place would undo the seek: with 4000 to 9000 ms picked and a seek to 20000
    // while playing, the next position would pause the step and return it to 4000.
    clearRange(step.key);
    bool failed = false;
    try {
        co_await positionSource(*source, target, !sameActive, playing);
    } catch (const std::exception& error) {
        qCInfo(lcUnderstandPlayback) << "A study step could not be positioned:" << error.what();
        failed = true;
    }
    if (failed) {
        co_await handleDeadStep(std::move(step));
    }
}

void StepAudioPlayback::selectTimeRange(const QString& key, qint64 aMs, qint64 bMs,
                                        qint64 totalMs) {
    const auto window = audioRangeWindow(aMs, bMs, totalMs);
    if (!window) {
        return;
    }
    _range = StepRangeSelection{.key = key, .window = *window};
    emit rangeChanged();
}

void StepAudioPlayback::clearRange(const QString& key) {
    // Only the step that holds the stretch can let it go, so a seek on one step keeps a stretch
    // picked on another.
    if (_range && _range->key == key) {
        _range.reset();
        emit rangeChanged();
    }
}

void StepAudioPlayback::handleEnginePosition(milliseconds position) {
    // Ends the stretch: with 4000 to 9000 ms picked, a position of 9040 puts the playing card at
    // 4000, paused. A later 9080 then finds it paused and is dropped, so the playhead stays at the
    // start.
    if (_range && _range->key == _card.stepKey() && !_card.stepKey().isEmpty() &&
        position.count() >= _range->window.endMs) {
        if (_card.state() == PlayerState::playing) {
            // Shown paused at once, so that the positions still on their way change nothing.
            _card.setState(PlayerState::paused);
            _card.setPosition(milliseconds(_range->window.startMs), _card.duration());
            launch(pauseAtRangeEnd());
        }
        return;
    }
    if (!_card.isSettlingAt(position.count())) {
        _card.setPosition(position, _card.duration());
    }
}

QCoro::Task<> StepAudioPlayback::pauseAtRangeEnd() {
    // The engine stops near the end of the stretch while the card already shows its start; the
    // next press takes the picked-stretch case of playSource, which positions it again.
    co_await guarded(this, _engine.engine().pause());
    _focus.releaseIfOwned();
}

} // namespace orvel
