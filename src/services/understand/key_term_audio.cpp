/*
 * Drives one audio engine for the term on show and mirrors what the engine reports. Presses start,
 * pause or seek the engine, and its signals then bring state, position and duration back, each
 * followed by changed(). Playback is claimed before the engine is asked to sound, and given up
 * when it pauses, stops, completes or fails. Because starts are coroutines, two counters tell a
 * resumed one whether the page was left or the start was overtaken while it waited.
 */
#include "services/understand/key_term_audio.h"

#include "models/references/playback_speed.h"
#include "models/references/verse_window.h"
#include "services/playback/playback_audio_engine.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {

using namespace std::chrono;

KeyTermAudio::KeyTermAudio(PlaybackCoordinator& coordinator, KeyTermAudioOptions options,
                           QObject* parent)
    : QObject(parent), _owner(coordinator, {}), _options(std::move(options)) {
    if (PlaybackAudioEngine* engine = _options.engine.get()) {
        connect(engine, &AudioPlayer::playerStateChanged, this,
                [this](PlayerState state) { onEngineState(state); });
        connect(engine, &AudioPlayer::positionChanged, this,
                [this](milliseconds position) { onEnginePosition(position); });
        connect(engine, &AudioPlayer::durationChanged, this, [this](milliseconds duration) {
            _duration = duration;
            emit changed();
        });
        // The end of the recording is handled here alone, which is why onEngineState passes over
        // the completed state.
        connect(engine, &AudioPlayer::playerCompleted, this, [this] {
            reset();
            _owner.releasePlaybackIfOwner();
            emit changed();
        });
    }
    // Playback already belongs to another player at this point, so the pause is told not to
    // release it.
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, [this] {
        if (_state == PlayerState::playing) {
            launch(pauseForInterruption(false));
        }
    });
}

// Defined here, where PlaybackAudioEngine is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
KeyTermAudio::~KeyTermAudio() = default;

bool KeyTermAudio::isActive() const {
    return _state == PlayerState::playing || _state == PlayerState::paused;
}

double KeyTermAudio::playbackRate() const {
    return _options.playbackRate ? _options.playbackRate() : 1.0;
}

// Swaps the address and the owner id only. Position, range and the failed flag of the earlier term
// stay until leavePage clears them.
void KeyTermAudio::showTerm(std::optional<QString> audioAddress, QString ownerId) {
    _audioAddress = std::move(audioAddress);
    _owner.setPlaybackOwnerId(std::move(ownerId));
}

void KeyTermAudio::togglePlay() {
    if (!_options.engine) {
        return;
    }
    const milliseconds from = replaySafeStartPosition(_position, _duration);
    if (_state == PlayerState::playing) {
        // Makes a start that is still under way outdated, so that its later failure is not
        // reported.
        ++_starts;
        launch(_options.engine->pause());
        return;
    }
    // A picked stretch begins at its start on each press: with 2000 to 5000 ms picked and a pause
    // at 3000, playing goes on from 2000.
    if (_range) {
        launch(start(milliseconds(_range->first)));
    } else if (_state == PlayerState::paused && from > 0ms && _options.engine->isPaused()) {
        launch(resume());
    } else {
        launch(start(from));
    }
}

// Claims again because pausing gave playback up; without the claim, onEngineState would find the
// playing engine unowned and pause it.
QCoro::Task<> KeyTermAudio::resume() {
    _owner.claimPlayback();
    bool failed = false;
    try {
        co_await guarded(this, _options.engine->resume());
    } catch (const PlaybackException&) {
        failed = true;
    }
    // Handled after the try block, since a catch handler may not contain co_await.
    if (failed) {
        co_await fail();
    }
}

QCoro::Task<> KeyTermAudio::start(milliseconds from) {
    if (!_audioAddress) {
        co_return;
    }
    const std::optional<AudioSource> source =
        _options.audioSource ? _options.audioSource(*_audioAddress) : std::nullopt;
    if (!source) {
        co_await fail();
        co_return;
    }
    _owner.claimPlayback();
    // Taken before the first wait and compared after it. If the attempt is number 5 and a pause
    // raises _starts to 6, a failure of attempt 5 stays quiet.
    const int page = _pagesLeft;
    const int attempt = ++_starts;
    bool failed = false;
    try {
        // Set every time: the engine keeps the rate of the last source, which another speed may
        // have changed since.
        co_await guarded(this, _options.engine->setPlaybackRate(playbackRate()));
        // The page may have been left while the rate was being set; its recording must not start
        // then.
        if (page == _pagesLeft) {
            co_await guarded(this, _options.engine->play(*source, from));
        }
    } catch (const PlaybackException&) {
        // A stream may take a minute to fail: paused meanwhile, or overtaken by another player,
        // the term is no longer waited for, and nothing is read aloud in its place.
        failed = page == _pagesLeft && attempt == _starts;
    }
    if (failed) {
        co_await fail();
    }
}

QCoro::Task<> KeyTermAudio::fail() {
    const int page = _pagesLeft;
    co_await guarded(this, _options.engine->release());
    if (page != _pagesLeft) {
        // The page was left meanwhile: its term is not read aloud in place of the next one's.
        co_return;
    }
    // The reset leaves _failed alone, and the flag is set before the signals, so that whoever
    // handles them already reads failed() as true.
    reset();
    _failed = true;
    _owner.releasePlaybackIfOwner();
    emit changed();
    emit startFailed();
}

void KeyTermAudio::onEngineState(PlayerState state) {
    if (state == PlayerState::completed) {
        return;
    }
    _state = state;
    if (state != PlayerState::playing) {
        _owner.releasePlaybackIfOwner();
    } else if (!_owner.ownsPlayback()) {
        // Another player took playback over while this one was still starting: it alone sounds.
        launch(pauseForInterruption(false));
    }
    emit changed();
}

// A report that arrives after a reset is dropped, as it would otherwise move the cleared position.
void KeyTermAudio::onEnginePosition(milliseconds position) {
    if (_state == PlayerState::stopped && _position == 0ms) {
        return;
    }
    // At the end of the stretch the shown position jumps back to its start: for 2000 to 5000 ms, a
    // report of 5010 pauses and shows 2000.
    if (_range && position.count() >= _range->second) {
        launch(_options.engine->pause());
        _state = PlayerState::paused;
        _position = milliseconds(_range->first);
        _owner.releasePlaybackIfOwner();
    } else {
        _position = position;
    }
    emit changed();
}

// Keeps the bounds of the window it is given back, not the raw arguments; without a window the
// earlier range stays. It does not seek: the next start uses the range.
void KeyTermAudio::selectRange(qint64 startMs, qint64 endMs) {
    if (const auto window = audioRangeWindow(startMs, endMs, _duration.count())) {
        _range = {window->startMs, window->endMs};
        emit changed();
    }
}

void KeyTermAudio::clearRange() {
    _range.reset();
    emit changed();
}

void KeyTermAudio::seekTo(milliseconds position) {
    // A range left in place would pause playback as soon as the new position lay past its end.
    _range.reset();
    if (_options.engine) {
        launch(_options.engine->seek(position));
    }
    emit changed();
}

void KeyTermAudio::seekBy(milliseconds step) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. At 58 s of 60, a step of 5 s ends at 60.
    seekTo(std::clamp(_position + step, 0ms, std::max(0ms, _duration)));
}

void KeyTermAudio::cycleSpeed() {
    persistThenApplyRate(playbackRate(),
                         {.persist =
                              [this](double rate) {
                                  if (_options.storePlaybackRate) {
                                      _options.storePlaybackRate(rate);
                                  }
                              },
                          .apply =
                              [this](double rate) {
                                  launch(_options.engine->setPlaybackRate(rate));
                                  emit changed();
                              },
                          .applyIf = [this] { return _options.engine != nullptr; }});
}

QCoro::Task<> KeyTermAudio::pauseForInterruption(bool releaseFocus) {
    if (_state == PlayerState::playing && _options.engine) {
        // Raised before the wait, so that a start failing in the meantime already counts as
        // overtaken.
        ++_starts;
        co_await guarded(this, _options.engine->pause());
        _state = PlayerState::paused;
        emit changed();
    }
    if (releaseFocus) {
        _owner.releasePlaybackIfOwner();
    }
}

QCoro::Task<> KeyTermAudio::leavePage() {
    // Raised first, so that a start or failure suspended now sees the change when it resumes. The
    // reset comes after the stop, so that nothing reported while stopping outlasts it.
    ++_pagesLeft;
    if (_options.engine) {
        co_await guarded(this, _options.engine->stop());
    }
    _owner.releasePlaybackIfOwner();
    reset();
    _failed = false;
}

void KeyTermAudio::reset() {
    _state = PlayerState::stopped;
    _position = 0ms;
    _duration = 0ms;
    _range.reset();
}

} // namespace orvel
