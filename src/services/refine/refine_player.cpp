#include "services/refine/refine_player.h"

#include "models/recording/waveform_geometry.h"
#include "models/references/playback_speed.h"
#include "models/takes/translation_recording.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "services/refine/refine_selection.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {

namespace {

using std::chrono::milliseconds;

QString ownerIdFor(const QString& takeId) {
    return "refine:translation:"_L1 + (takeId.isEmpty() ? u"none"_s : takeId);
}

} // namespace

RefinePlayer::RefinePlayer(PlaybackServices& services, RefineSelection& selection)
    : _selection(selection),
      _engine(services.createEngine()),
      _owner(services.coordinator(), ownerIdFor({})) {
    connect(_engine.get(), &AudioPlayer::positionChanged, this, &RefinePlayer::onEnginePosition);
    connect(_engine.get(), &AudioPlayer::playerCompleted, this, &RefinePlayer::onCompleted);
    connect(_engine.get(), &AudioPlayer::playerFailed, this,
            [this] { surfaceFailure(TakeAudioOpenFailure::playbackRefused); });
    connect(_engine.get(), &AudioPlayer::durationChanged, this, [this](milliseconds duration) {
        if (!isStopped()) {
            _measuredDurationMs = duration.count();
            emit changed();
        }
    });
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &RefinePlayer::pause);
    connect(&selection, &RefineSelection::rangeChanged, this, &RefinePlayer::onRangeChanged);
}

RefinePlayer::~RefinePlayer() = default;

void RefinePlayer::setTake(const TranslationRecording& take) {
    const QList<TranslationVerseMarker> markers =
        sortTranslationVerseMarkersByPosition(take.verseMarkers);
    const bool isOtherAudio = take.id != _takeId || take.filePath != _filePath;
    if (!isOtherAudio && markers == _markers && take.durationMs == _storedDurationMs) {
        return;
    }
    _takeId = take.id;
    _filePath = take.filePath;
    _storedDurationMs = take.durationMs;
    _markers = markers;
    const QList<qint64> formerOffsets = std::exchange(_offsets, markerOffsets(markers));
    if (isOtherAudio) {
        reset();
    } else if (formerOffsets != _offsets) {
        // What was chosen by its marker's index may now be another verse.
        _scopedVerse.reset();
        if (_selection.verses()) {
            clearRange();
        }
    }
    emit changed();
}

void RefinePlayer::reset() {
    launch(_engine->release());
    _scopedVerse.reset();
    _watchedRange.reset();
    _measuredDurationMs = 0;
    _rate = 1;
    _selection.clear();
    setState(PlayerState::stopped);
    setPosition(0);
    _owner.setPlaybackOwnerId(ownerIdFor(_takeId));
}

qint64 RefinePlayer::durationMs() const {
    return _measuredDurationMs > 0 ? _measuredDurationMs : std::max<qint64>(_storedDurationMs, 0);
}

std::optional<int> RefinePlayer::currentMarker() const {
    if (_offsets.isEmpty()) {
        return std::nullopt;
    }
    return _scopedVerse ? _scopedVerse->window.index
                        : markerIndexAt(_offsets, _positionMs).value_or(0);
}

void RefinePlayer::togglePlay() {
    const milliseconds position(_positionMs);
    const milliseconds duration(durationMs());
    if (isPlaying()) {
        pause();
    } else if (const auto range = _selection.range(); range && range->lengthMs() > 0) {
        const bool goesOn = _pausedInRange && isPaused() && range->startMs < _positionMs &&
                            _positionMs < range->endMs;
        playWatched(*range, goesOn ? _positionMs : range->startMs);
    } else if (!isPaused() || isAtOrNearAudioEnd(position, duration)) {
        setScopedVerse(std::nullopt);
        playFrom(replaySafeStartPosition(position, duration).count());
    } else {
        resume();
    }
}

void RefinePlayer::pause() {
    if (!isPlaying()) {
        return;
    }
    const auto watched = std::exchange(_watchedRange, std::nullopt);
    _pausedInRange = watched && watched == _selection.range();
    launch(_engine->pause());
    setState(PlayerState::paused);
}

void RefinePlayer::playRange(TakeRange range) {
    playWatched(range, range.startMs);
}

void RefinePlayer::playWatched(TakeRange range, qint64 fromMs) {
    // The end of an earlier verse would pause the range at once.
    setScopedVerse(std::nullopt);
    playFrom(fromMs);
    if (isPlaying()) {
        _watchedRange = range;
    }
}

void RefinePlayer::cycleSpeed() {
    _rate = nextPlaybackSpeed(_rate);
    launch(_engine->setPlaybackRate(_rate));
    emit changed();
}

void RefinePlayer::seekTo(qint64 positionMs) {
    clearRange();
    movePlayhead(positionMs);
}

void RefinePlayer::seekRelative(int seconds) {
    movePlayhead(std::clamp<qint64>(_positionMs + seconds * qint64{1000}, 0, durationMs()));
}

void RefinePlayer::movePlayhead(qint64 positionMs) {
    _watchedRange.reset();
    setScopedVerse(std::nullopt);
    if (!isStopped()) {
        launch(_engine->seek(milliseconds(positionMs)));
    }
    setPosition(positionMs);
}

void RefinePlayer::seekToAdjacentVerse(int direction) {
    _watchedRange.reset();
    clearRange();
    setScopedVerse(std::nullopt);
    const auto window =
        adjacentVerseWindowAtOffsets(_offsets, _positionMs, durationMs(), direction);
    if (window && isPlaying()) {
        playFrom(window->startMs);
    } else if (window) {
        cueAt(window->startMs);
    }
}

void RefinePlayer::navigateToVerseMarker(int index) {
    if (const auto verses = _selection.verses();
        verses && verses->first <= index && index <= verses->last) {
        clearRange();
        return;
    }
    const auto window = verseWindowForIndex(_offsets, index, durationMs());
    if (!window) {
        return;
    }
    clearRange();
    const bool isScoped = _scopedVerse && _scopedVerse->window.index == index;
    if (isScoped && isPlaying()) {
        pause();
    } else if (isScoped && !_scopedVerse->reachedEnd) {
        playFrom(_positionMs);
    } else {
        setScopedVerse(ScopedVerse{*window});
        playFrom(window->startMs);
    }
}

void RefinePlayer::clearRange() {
    if (_selection.range()) {
        _watchedRange.reset();
        _selection.clearRange();
    }
}

void RefinePlayer::tapTrack(double x, double zoom) {
    const qint64 tappedMs = waveformMsFromX(durationMs(), x, zoom);
    if (const auto range = _selection.range();
        range && range->startMs <= tappedMs && tappedMs <= range->endMs) {
        clearRange();
    } else if (const auto marker = markerNearTap(_offsets, x, zoom)) {
        navigateToVerseMarker(*marker);
    } else {
        seekTo(tappedMs);
    }
}

void RefinePlayer::holdTrack(qint64 positionMs) {
    const auto anchor = _selection.verses().value_or(VerseRange()).anchor;
    if (const auto held = selectionForHold(_offsets, durationMs(), positionMs, anchor)) {
        _selection.select(*held);
    }
}

void RefinePlayer::playFrom(qint64 positionMs) {
    _watchedRange.reset();
    if (!ensureTakeAudioOpenable()) {
        return;
    }

    setPosition(std::clamp<qint64>(positionMs, 0, durationMs()));
    setState(PlayerState::playing);
    launch(_engine->setPlaybackRate(_rate));
    launch(watchOpening(_engine->play(AudioSource::file(_filePath), milliseconds(_positionMs))));
}

void RefinePlayer::resume() {
    if (!ensureTakeAudioOpenable()) {
        return;
    }
    if (_scopedVerse && _scopedVerse->reachedEnd) {
        setScopedVerse(std::nullopt);
    }
    setState(PlayerState::playing);
    launch(_engine->seek(milliseconds(_positionMs)));
    launch(watchOpening(_engine->resume()));
}

void RefinePlayer::cueAt(qint64 positionMs) {
    _watchedRange.reset();
    if (!ensureTakeAudioOpenable()) {
        return;
    }
    const bool needsSource = isStopped();
    setPosition(std::clamp<qint64>(positionMs, 0, durationMs()));
    setState(PlayerState::paused);
    launch(_engine->setPlaybackRate(_rate));
    launch(needsSource ? watchOpening(_engine->setSource(AudioSource::file(_filePath)))
                       : _engine->pause());
    launch(_engine->seek(milliseconds(_positionMs)));
}

void RefinePlayer::setScopedVerse(const std::optional<ScopedVerse>& verse) {
    if (std::exchange(_scopedVerse, verse) || verse) {
        emit changed();
    }
}

bool RefinePlayer::ensureTakeAudioOpenable() {
    const auto failure = preflightTakeAudioPath(_filePath);
    if (failure) {
        surfaceFailure(*failure);
    }
    return !failure;
}

QCoro::Task<> RefinePlayer::watchOpening(QCoro::Task<> opening) {
    try {
        co_await guarded(this, std::move(opening));
    } catch (const PlaybackException&) {
        surfaceFailure(TakeAudioOpenFailure::playbackRefused);
    }
}

void RefinePlayer::surfaceFailure(TakeAudioOpenFailure failure) {
    _watchedRange.reset();
    setScopedVerse(std::nullopt);
    setState(PlayerState::stopped);
    launch(_engine->release());
    emit failed(failure);
}

void RefinePlayer::setState(PlayerState state) {
    if (state == PlayerState::playing) {
        _owner.claimPlayback();
    } else {
        _owner.releasePlaybackIfOwner();
    }
    if (std::exchange(_state, state) != state) {
        emit changed();
    }
}

void RefinePlayer::setPosition(qint64 positionMs) {
    _positionMs = positionMs;
    emit positionChanged();
}

void RefinePlayer::onEnginePosition(milliseconds position) {
    if (!isPlaying()) {
        return;
    }
    if (_watchedRange && position.count() >= _watchedRange->endMs) {
        cueAt(_watchedRange->startMs);
        return;
    }
    if (_scopedVerse && position.count() >= _scopedVerse->window.endMs) {
        _scopedVerse->reachedEnd = true;
        pause();
    }
    setPosition(position.count());
}

void RefinePlayer::onCompleted() {
    if (isStopped()) {
        return;
    }
    setScopedVerse(std::nullopt);
    if (_watchedRange) {
        // A range that reaches the end of the take sees no position beyond its own end.
        cueAt(_watchedRange->startMs);
    } else {
        setState(PlayerState::stopped);
        setPosition(0);
    }
}

void RefinePlayer::onRangeChanged() {
    _pausedInRange = false;
    if (_selection.range()) {
        setScopedVerse(std::nullopt);
    }
}

} // namespace orvel
