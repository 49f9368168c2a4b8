#include "services/playback/take_player.h"

#include "models/references/playback_speed.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_owner.h"
#include "services/playback/playback_services.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcTakePlayer, "orvel.playback.take")

/// How far the length that a file's header declares may lie from its sound: the encoder's priming
/// and the padding of the last frame lie between the two.
constexpr std::chrono::milliseconds lengthLeeway(100);

} // namespace

using std::chrono::milliseconds;

TakePlayer::TakePlayer(PlaybackServices& services, Options options) : _services(services) {
    if (!options.ownerId.isEmpty()) {
        _owner = std::make_unique<PlaybackOwner>(services.coordinator(), options.ownerId);
        connect(_owner.get(), &PlaybackOwner::playbackInterrupted, this, &TakePlayer::pause);
    }
    if (!options.makesEngineWhenNeeded) {
        engine();
    }
}

TakePlayer::~TakePlayer() = default;

void TakePlayer::setOwnerId(const QString& ownerId) {
    if (_owner) {
        _owner->setPlaybackOwnerId(ownerId);
    }
}

bool TakePlayer::ownsPlayback() const {
    return _owner && _owner->ownsPlayback();
}

void TakePlayer::load(const QString& path, qint64 storedDurationMs) {
    launch(stop());
    _path = path;
    _storedDurationMs = storedDurationMs;
    _measuredDurationMs = 0;
    _soundMeasuredFor.clear();
    _lengthFromSound = false;
    _openedShortOfItsSound = false;
}

bool TakePlayer::setMarkers(const QList<TranslationVerseMarker>& markers) {
    _markers = sortTranslationVerseMarkersByPosition(markers);
    QList<qint64> offsets;
    offsets.reserve(_markers.size());
    for (const TranslationVerseMarker& marker : _markers) {
        offsets.append(marker.positionMs);
    }
    return std::exchange(_offsets, offsets) != _offsets;
}

void TakePlayer::resetSpeed() {
    if (std::exchange(_rate, 1.0) != 1.0) {
        emit changed();
    }
}

qint64 TakePlayer::durationMs() const {
    return _measuredDurationMs > 0 ? _measuredDurationMs : storedDurationMs();
}

qint64 TakePlayer::withinRecording(qint64 positionMs) const {
    const qint64 duration = durationMs();
    return duration > 0 ? std::clamp<qint64>(positionMs, 0, duration)
                        : std::max<qint64>(positionMs, 0);
}

void TakePlayer::play(qint64 fromMs) {
    start(fromMs);
}

void TakePlayer::playStretch(Stretch stretch, qint64 fromMs) {
    start(fromMs);
    if (isPlaying()) {
        _stretch = stretch;
    }
}

void TakePlayer::start(qint64 fromMs) {
    const quint64 generation = beginStart(fromMs);
    setState(PlayerState::playing);
    // The engine keeps the order of the calls, so nothing can come between these.
    launch(engine().setPlaybackRate(_rate));
    _openedShortOfItsSound = false;
    launch(watchStart(engine().play(source(), milliseconds(_positionMs)), generation));
}

void TakePlayer::resume() {
    if (_openedShortOfItsSound) {
        start(_positionMs);
        return;
    }
    const quint64 generation = beginStart(_positionMs);
    setState(PlayerState::playing);
    launch(engine().seek(milliseconds(_positionMs)));
    launch(watchStart(engine().resume(), generation));
}

void TakePlayer::cue(qint64 atMs) {
    const bool needsSource = isStopped() || _openedShortOfItsSound;
    const quint64 generation = beginStart(atMs);
    setState(PlayerState::paused);
    launch(engine().setPlaybackRate(_rate));
    if (needsSource) {
        _openedShortOfItsSound = false;
    }
    auto opening = needsSource ? engine().setSource(source()) : engine().pause();
    launch(engine().seek(milliseconds(_positionMs)));
    launch(watchStart(std::move(opening), generation));
}

quint64 TakePlayer::beginStart(qint64 positionMs) {
    _positionBeforeStart = _positionMs;
    _stretch.reset();
    _pausedStretch.reset();
    _starting = true;
    ++_unfencedStarts;
    QMetaObject::invokeMethod(this, [this] { --_unfencedStarts; }, Qt::QueuedConnection);
    setPosition(withinRecording(positionMs));
    const quint64 generation = ++_generation;
    _checkedStart = generation;
    _refusedWhileChecked = false;
    launch(checkFile(_path, generation));
    return generation;
}

void TakePlayer::pause() {
    if (!isPlaying()) {
        return;
    }
    ++_generation;
    _starting = false;
    _pausedStretch = std::exchange(_stretch, std::nullopt);
    launch(engine().pause());
    setState(PlayerState::paused);
}

void TakePlayer::seek(qint64 positionMs) {
    _stretch.reset();
    // The engine keeps a seek within the length that the file's header declares.
    if (_openedShortOfItsSound && isPlaying()) {
        start(positionMs);
        return;
    }
    if (_openedShortOfItsSound && isPaused()) {
        cue(positionMs);
        return;
    }
    if (!isStopped()) {
        launch(engine().seek(milliseconds(positionMs)));
    }
    setPosition(positionMs);
}

void TakePlayer::cycleSpeed() {
    _rate = nextPlaybackSpeed(_rate);
    if (_engine) {
        launch(_engine->setPlaybackRate(_rate));
    }
    emit changed();
}

void TakePlayer::endStretch() {
    _stretch.reset();
}

void TakePlayer::keepPlayheadAtStretchEnd() {
    if (_stretch) {
        _stretch->returnsToStart = false;
    }
}

QCoro::Task<> TakePlayer::stop() {
    ++_generation;
    _starting = false;
    _stretch.reset();
    _pausedStretch.reset();
    setState(PlayerState::stopped);
    setPosition(0);
    // Nothing can have been opened without a file.
    return _engine && !_path.isEmpty() ? _engine->release() : readyTask();
}

PlaybackAudioEngine& TakePlayer::engine() {
    if (!_engine) {
        _engine = _services.createEngine();
        connect(_engine.get(), &AudioPlayer::positionChanged, this, &TakePlayer::onEnginePosition);
        connect(_engine.get(), &AudioPlayer::playerCompleted, this, &TakePlayer::onCompleted);
        connect(_engine.get(), &AudioPlayer::playerFailed, this, [this] { refuse(_generation); });
        connect(_engine.get(), &AudioPlayer::durationChanged, this, &TakePlayer::onEngineDuration);
    }
    return *_engine;
}

void TakePlayer::onEngineDuration(milliseconds duration) {
    if (isStopped()) {
        return;
    }
    // The engine tells the length that the file's header declares. Takes stored by older installs
    // may declare less than the sound they hold, which then plays on out of reach of the track.
    // Where the header and the record disagree, the sound itself is counted; the file is left as
    // it is.
    const qint64 stored = storedDurationMs();
    if (stored > 0 && std::abs(duration.count() - stored) > lengthLeeway.count()) {
        if (_soundMeasuredFor != _path) {
            _soundMeasuredFor = _path;
            launch(measureSound(_path, duration));
        }
        return;
    }
    setMeasuredDurationMs(duration.count());
}

QCoro::Task<> TakePlayer::measureSound(QString path, milliseconds declared) {
    std::optional<milliseconds> sound;
    if (const auto& measure = _services.soundLength()) {
        try {
            sound = co_await guarded(this, measure(path, this));
        } catch (const std::exception& error) {
            qCWarning(lcTakePlayer) << "Could not count the sound of a take:" << error.what();
        }
    }
    if (path != _path) {
        co_return;
    }
    // Only the sound is played from then on: the engine would stop a seek short of it at the
    // header's length, or run on past its end. Sound that could not be counted is not cut to
    // the record's length, which may be the one that is wrong.
    _lengthFromSound = sound && std::chrono::abs(*sound - declared) > lengthLeeway;
    _openedShortOfItsSound = _lengthFromSound && !isStopped();
    setMeasuredDurationMs(sound ? sound->count() : storedDurationMs());
}

AudioSource TakePlayer::source() const {
    if (!_lengthFromSound) {
        return AudioSource::file(_path);
    }
    return AudioSource::editList(
        {{.path = _path, .start = {}, .length = milliseconds(_measuredDurationMs)}});
}

void TakePlayer::setMeasuredDurationMs(qint64 durationMs) {
    if (std::exchange(_measuredDurationMs, durationMs) != _measuredDurationMs) {
        emit changed();
    }
}

QCoro::Task<> TakePlayer::checkFile(QString path, quint64 generation) {
    // On a worker: a take on a slow or hung disk would otherwise hold the window. What it finds
    // names the failure, even where the engine refused the file first.
    const auto failure = co_await guarded(this, preflightTakeAudio(std::move(path)));
    if (_checkedStart != generation) {
        co_return;
    }
    _checkedStart.reset();
    // A pause or a stop overtook the start.
    if (generation != _generation) {
        co_return;
    }
    if (failure) {
        // A file that cannot play leaves the playhead where it was.
        setPosition(_positionBeforeStart);
        fail(*failure);
    } else if (std::exchange(_refusedWhileChecked, false)) {
        fail(TakeAudioOpenFailure::playbackRefused);
    } else if (_owner && isPlaying() && !_owner->claimHeldPlayback()) {
        // Another player started, or playback was interrupted, while the file was looked at.
        pause();
    }
}

void TakePlayer::refuse(quint64 generation) {
    // A start that was overtaken has nothing more to say.
    if (generation != _generation) {
        return;
    }
    if (_checkedStart == generation) {
        _refusedWhileChecked = true;
        return;
    }
    fail(TakeAudioOpenFailure::playbackRefused);
}

QCoro::Task<> TakePlayer::watchStart(QCoro::Task<> opening, quint64 generation) {
    try {
        co_await guarded(this, std::move(opening));
    } catch (const std::exception&) {
        refuse(generation);
        co_return;
    }
    if (generation == _generation) {
        _starting = false;
    }
}

void TakePlayer::finishStretch() {
    const Stretch ended = *_stretch;
    if (ended.returnsToStart) {
        cue(ended.startMs);
    } else {
        pause();
    }
}

void TakePlayer::fail(TakeAudioOpenFailure failure) {
    ++_generation;
    _checkedStart.reset();
    _starting = false;
    _stretch.reset();
    setState(PlayerState::stopped);
    if (_engine) {
        launch(_engine->release());
    }
    emit failed(failure);
}

void TakePlayer::setState(PlayerState state) {
    // Only a file that can play takes playback from whatever else is playing: the claim waits
    // until the file has been looked at.
    if (_owner && state == PlayerState::playing) {
        _owner->holdPlaybackClaim();
    } else if (_owner) {
        _owner->releasePlaybackIfOwner();
    }
    if (std::exchange(_state, state) != state) {
        emit changed();
    }
}

void TakePlayer::setPosition(qint64 positionMs) {
    if (std::exchange(_positionMs, positionMs) != positionMs) {
        emit positionChanged();
    }
}

void TakePlayer::onEnginePosition(milliseconds position) {
    // Until a start has ended, a report may still be of what played before it.
    if (isStopped() || _starting) {
        return;
    }
    if (_stretch && isPlaying() && position.count() >= _stretch->endMs) {
        finishStretch();
        return;
    }
    // A seek that lands a millisecond early would show the verse before.
    const qint64 behind = _positionMs - position.count();
    if (!isPlaying() && behind > 0 && behind <= 1) {
        return;
    }
    setPosition(position.count());
}

void TakePlayer::onCompleted() {
    // The engine tells of an end from the event loop, so one that it told before the latest start
    // arrives ahead of that start's fence, and is the end of what played before it.
    if (isStopped() || _unfencedStarts > 0) {
        return;
    }
    if (_stretch) {
        // A stretch that reaches the end of the recording sees no position beyond its own end.
        finishStretch();
        return;
    }
    ++_generation;
    setState(PlayerState::stopped);
    setPosition(0);
    emit completed();
}

} // namespace orvel
