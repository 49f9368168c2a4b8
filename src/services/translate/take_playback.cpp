#include "services/translate/take_playback.h"

#include "models/references/playback_speed.h"
#include "models/takes/translation_recording.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "utils/async.h"

namespace orvel {

using std::chrono::milliseconds;

TakePlayback::TakePlayback(PlaybackServices& services, const QString& ownerId)
    : _engine(services.createEngine()), _owner(services.coordinator(), ownerId) {
    connect(_engine.get(), &AudioPlayer::positionChanged, this, &TakePlayback::onEnginePosition);
    connect(_engine.get(), &AudioPlayer::playerStateChanged, this, &TakePlayback::onEngineState);
    connect(_engine.get(), &AudioPlayer::playerCompleted, this, &TakePlayback::onCompleted);
    connect(_engine.get(), &AudioPlayer::playerFailed, this,
            [this] { fail(TakeAudioOpenFailure::playbackRefused); });
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &TakePlayback::pause);
}

TakePlayback::~TakePlayback() = default;

void TakePlayback::setTake(const TranslationRecording& take) {
    QList<qint64> offsets;
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        offsets.append(marker.positionMs);
    }
    std::ranges::sort(offsets);
    // Selected verses are counted by markers that are no longer there.
    if (std::exchange(_markerOffsets, offsets) != offsets && _selection && _selection->lastVerse) {
        clearSelection();
    }
    if (take.filePath == _path && take.durationMs == _durationMs) {
        return;
    }
    if (!_path.isEmpty()) {
        launch(_engine->release());
    }
    _path = take.filePath;
    _durationMs = take.durationMs;
    _rate = 1;
    _selection.reset();
    abandonStart();
    setPosition(0);
    setState(PlayerState::stopped);
}

void TakePlayback::togglePlayback() {
    if (isPlaying() || _pendingStart == Start::play) {
        pause();
    } else if (!_selection) {
        const auto start =
            replaySafeStartPosition(milliseconds(_positionMs), milliseconds(_durationMs));
        launch(positionPlayback(start.count(), Start::play));
    } else {
        const VerseWindow range = _playedRange.emplace(_selection->window);
        const bool resumes =
            !isStopped() && _positionMs > range.startMs && _positionMs < range.endMs;
        launch(positionPlayback(resumes ? _positionMs : range.startMs, Start::play));
    }
}

void TakePlayback::pause() {
    if (isPlaying() || _pendingStart == Start::play) {
        abandonStart();
        launch(_engine->pause());
    }
}

void TakePlayback::cycleSpeed() {
    _rate = nextPlaybackSpeed(_rate);
    launch(_engine->setPlaybackRate(_rate));
    emit changed();
}

void TakePlayback::seekTo(qint64 positionMs) {
    clearSelection();
    if (!isStopped() || _pendingStart) {
        launch(_engine->seek(milliseconds(positionMs)));
    }
    setPosition(positionMs);
}

void TakePlayback::seekRelative(int seconds) {
    const qint64 distance = milliseconds(std::chrono::seconds(seconds)).count();
    seekTo(std::max<qint64>(0, std::min(_positionMs + distance, _durationMs)));
}

void TakePlayback::seekToAdjacentVerse(int direction) {
    jumpToVerse(adjacentVerseWindowAtOffsets(_markerOffsets, _positionMs, _durationMs, direction));
}

void TakePlayback::navigateToVerse(int index) {
    if (_selection && _selection->lastVerse && index >= _selection->window.index &&
        index <= *_selection->lastVerse) {
        clearSelection();
    } else {
        jumpToVerse(verseWindowForIndex(_markerOffsets, index, _durationMs));
    }
}

void TakePlayback::jumpToVerse(const std::optional<VerseWindow>& window) {
    if (window) {
        clearSelection();
        const bool playsOn = isPlaying() || _pendingStart == Start::play;
        launch(positionPlayback(window->startMs, playsOn ? Start::play : Start::cue));
    }
}

void TakePlayback::holdVerse(int index) {
    const bool extends = _selection && _selection->isAnchor;
    const int anchor = extends ? _selection->window.index : index;
    const auto first = verseWindowForIndex(_markerOffsets, std::min(anchor, index), _durationMs);
    const auto last = verseWindowForIndex(_markerOffsets, std::max(anchor, index), _durationMs);
    if (first && last) {
        _selection = {{first->index, first->startMs, last->endMs}, last->index, !extends};
        emit changed();
    }
}

void TakePlayback::selectTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto window = audioRangeWindow(startMs, endMs, _durationMs)) {
        _selection = {*window};
        emit changed();
    }
}

void TakePlayback::clearSelection() {
    _playedRange.reset();
    if (std::exchange(_selection, std::nullopt)) {
        emit changed();
    }
}

QCoro::Task<> TakePlayback::positionPlayback(qint64 positionMs, Start start) {
    if (const auto failure = preflightTakeAudioPath(_path)) {
        fail(*failure);
        co_return;
    }
    const quint64 generation = ++_generation;
    const milliseconds target(std::max<qint64>(0, std::min(positionMs, _durationMs)));
    _pendingStart = start;
    setPosition(target.count());
    try {
        // The engine keeps the order of the calls, so nothing can come between these.
        launch(_engine->setPlaybackRate(_rate));
        if (start == Start::play) {
            _owner.claimPlayback();
            co_await guarded(this, _engine->play(AudioSource::file(_path), target));
        } else {
            auto opening = _engine->setSource(AudioSource::file(_path));
            launch(_engine->seek(target));
            auto pausing = _engine->pause();
            co_await guarded(this, std::move(opening));
            co_await guarded(this, std::move(pausing));
        }
    } catch (const std::exception&) {
        if (generation == _generation) {
            fail(TakeAudioOpenFailure::playbackRefused);
        }
    }
    if (generation == _generation) {
        _pendingStart.reset();
        if (start == Start::cue) {
            setState(PlayerState::paused);
        }
    }
}

QCoro::Task<> TakePlayback::finishRange() {
    const VerseWindow range = *_playedRange;
    abandonStart();
    launch(_engine->pause());
    setState(PlayerState::paused);
    if (_selection && _selection->window.startMs == range.startMs &&
        _selection->window.endMs == range.endMs) {
        co_await positionPlayback(range.startMs, Start::cue);
    }
}

void TakePlayback::fail(TakeAudioOpenFailure failure) {
    abandonStart();
    setState(PlayerState::stopped);
    launch(_engine->release());
    emit failed(failure);
}

void TakePlayback::abandonStart() {
    ++_generation;
    _pendingStart.reset();
    _playedRange.reset();
    _owner.releasePlaybackIfOwner();
}

void TakePlayback::setState(PlayerState state) {
    _state = state;
    emit changed();
}

void TakePlayback::setPosition(qint64 positionMs) {
    if (std::exchange(_positionMs, positionMs) != positionMs) {
        emit positionChanged();
    }
}

void TakePlayback::onEnginePosition(milliseconds position) {
    if (isStopped() || _pendingStart) {
        return;
    }
    if (_playedRange && position.count() >= _playedRange->endMs) {
        launch(finishRange());
    } else if (isPlaying() || position.count() != _positionMs - 1) {
        // A seek that lands a millisecond early would show the verse before.
        setPosition(position.count());
    }
}

void TakePlayback::onEngineState(PlayerState state) {
    // The states that the engine passes through on its way to a start say nothing.
    if (state == PlayerState::completed || (_pendingStart && state != PlayerState::playing)) {
        return;
    }
    if (state != PlayerState::playing) {
        _owner.releasePlaybackIfOwner();
    }
    setState(state);
}

void TakePlayback::onCompleted() {
    if (_pendingStart) {
        return;
    }
    if (_playedRange) {
        launch(finishRange());
        return;
    }
    _owner.releasePlaybackIfOwner();
    setPosition(0);
    setState(PlayerState::stopped);
}

std::optional<qsizetype> activeVerseIndex(const TranslationRecording& take, qint64 positionMs) {
    const auto& markers = take.verseMarkers;
    if (markers.isEmpty()) {
        return std::nullopt;
    }
    const auto next =
        std::find_if(markers.begin() + 1, markers.end(),
                     [positionMs](const auto& marker) { return marker.positionMs > positionMs; });
    return next - markers.begin() - 1;
}

} // namespace orvel
