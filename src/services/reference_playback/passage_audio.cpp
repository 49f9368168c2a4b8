#include "services/reference_playback/passage_audio.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/recording/audio_probe.h"
#include "services/reference_playback/passage_position.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playhead.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/reference_playback/shared_engine.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <algorithm>
#include <ranges>
#include <tuple>

Q_LOGGING_CATEGORY(lcPassageAudio, "orvel.passage_audio")

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

/// A stream may end a little before the end that its verse timings give; one that ends sooner
/// lost its connection.
constexpr auto cutShortMargin = 2000ms;

} // namespace

PassageAudio::PassageAudio(PlaybackCoreServices services, LivePlayhead& playhead,
                           SharedEngine& engine, PassageAudioHost& host, QObject* parent)
    : QObject(parent), _services(services), _playhead(playhead), _engine(engine), _host(host) {
    connect(&_engine, &SharedEngine::durationChanged, this, &PassageAudio::handleDuration);
    connect(&_engine, &SharedEngine::streamStarted, this, [this] { _unstartedStream.clear(); });
}

void PassageAudio::setPassage(const ScripturePassage* passage) {
    _timeline = passage ? timelineOf(*passage) : PassageTimeline();
    if (passage) {
        measure(*passage);
    }
}

void PassageAudio::measure(const ScripturePassage& passage) {
    const PassageTimeline timeline = timelineOf(passage);
    for (int segment = 0; segment < timeline.segmentCount(); ++segment) {
        const QString& address = timeline.audioUrl(segment);
        // A stream is measured by the engine once it plays: reading it here would fetch it.
        if (!timeline.isOpenEnded(segment) || _measured.contains(address) ||
            !_services.sources.playsOffline(address)) {
            continue;
        }
        const auto source = _host.passageAudioSource(address);
        if (source && source->kind == AudioSource::Kind::file) {
            _measured.insert(address);
            launch(measureFile(address, source->location));
        }
    }
}

QCoro::Task<> PassageAudio::measureFile(QString address, QString path) {
    std::optional<AudioFileInfo> info;
    try {
        // A header made to keep FFmpeg busy for an hour is not read at all. A card that closes
        // takes its measuring along, rather than leave FFmpeg reading a long file for nobody.
        if (co_await guarded(this, opensPromptly(_services.ffmpeg, path, this))) {
            info = co_await guarded(this, probeAudio(_services.ffmpeg, path, this));
        }
    } catch (const FfmpegUnavailable& error) {
        qCInfo(lcPassageAudio) << "The length of a chapter file cannot be measured:"
                               << error.what();
    }
    // The engine's own length, told meanwhile, is the one that positions are counted in. A file
    // that cannot be measured is not tried again: the engine tells its length once it plays.
    if (!info || _fileLengths.contains(address)) {
        co_return;
    }
    const qint64 fileMs = duration_cast<milliseconds>(info->duration).count();
    _fileLengths.insert(address, fileMs);
    const bool isInTimeline =
        std::ranges::any_of(std::views::iota(0, _timeline.segmentCount()),
                            [&](int segment) { return _timeline.audioUrl(segment) == address; });
    if (isInTimeline) {
        _timeline.setFileLength(address, fileMs);
        // A playhead at rest shows no length of its own, and takes the passage's when it is put.
        if (_playhead.duration() > 0ms) {
            _playhead.moveTo(_playhead.position(), milliseconds(_timeline.totalMs()));
        }
    }
    // Other passages that the file holds are as much longer.
    emit changed();
}

PassageTimeline PassageAudio::timelineOf(const ScripturePassage& passage) const {
    PassageTimeline timeline(passage);
    for (int segment = 0; segment < timeline.segmentCount(); ++segment) {
        const QString& address = timeline.audioUrl(segment);
        if (const auto known = _fileLengths.constFind(address);
            timeline.isOpenEnded(segment) && known != _fileLengths.cend()) {
            timeline.setFileLength(address, *known);
        }
    }
    return timeline;
}

qint64 PassageAudio::totalMsOf(const ScripturePassage& passage) const {
    return timelineOf(passage).totalMs();
}

qint64 PassageAudio::clampedOf(const ScripturePassage& passage, qint64 ms) const {
    return timelineOf(passage).clamped(ms);
}

bool PassageAudio::isSwitchingSegment() const {
    return _engine.isPositioning();
}

std::optional<milliseconds> PassageAudio::landing() const {
    return _engine.isPositioning() ? std::optional(_landing) : std::nullopt;
}

// Positioning on the passage timeline

QCoro::Task<bool> PassageAudio::positionAt(qint64 ms, bool play, bool forceReload) {
    const PassageTimeline timeline = _timeline;
    if (!_host.playedPassage() || timeline.isEmpty()) {
        co_return false;
    }
    const qint64 target = timeline.clamped(ms);
    const auto place = timeline.locate(target);
    if (!place) {
        co_return false;
    }
    const quint64 generation = _engine.beginPositioning();
    _landing = milliseconds(target);
    try {
        co_await loadSegment(timeline, *place, play, forceReload, generation);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        // A failure leaves what the card shows alone; one of a load that a newer one overtook is
        // no longer news.
        if (!_engine.isOvertaken(generation)) {
            _engine.setPositioning(false);
            _engine.streamWatchdog().clear();
            throw;
        }
    }
    if (_engine.isOvertaken(generation)) {
        co_return false;
    }
    _engine.setPositioning(false);
    // A load that ends paused left the engine paused; a "playing" that came while it was under
    // way, from a resume it overtook, is no longer true.
    if ((!play || _engine.landsPaused(generation)) && _playhead.isPlaying()) {
        _playhead.setState(PlayerState::paused);
    }
    // The engine may have told the length of a file without verse times while it loaded.
    _playhead.moveTo(milliseconds(target), milliseconds(_timeline.totalMs()));
    emit changed();
    co_return true;
}

void PassageAudio::noteStreamStart(const QString& address, bool starts) {
    _unstartedStream = _services.sources.playsOffline(address) ? QString() : address;
    // The engine says it plays only once the stream has come, which on a slow link takes seconds:
    // meanwhile the card shows the start under way, so that a second press pauses it rather than
    // asking for the stream again.
    if (starts && !_unstartedStream.isEmpty() && !_playhead.isPlaying()) {
        _playhead.setState(PlayerState::playing);
    }
}

QCoro::Task<> PassageAudio::loadSegment(PassageTimeline timeline,
                                        PassageTimeline::FilePosition place, bool play,
                                        bool forceReload, quint64 generation) {
    PlaybackAudioEngine& engine = _engine.engine();
    // Parked or overtaken while the engine was busy: the rest belongs to a card no longer shown.
    const auto overtaken = [this, generation] { return _engine.isOvertaken(generation); };
    _engine.setPositioning(true);
    // A stream that has yet to send a sound is asked for afresh, and watched again: resumed, it
    // would wait in silence for as long as the network lets it.
    const bool loaded = LivePlayhead::isLoaded(_playhead.state()) &&
                        LivePlayhead::isLoaded(_engine.state()) && _unstartedStream.isEmpty();
    if (!forceReload && place.segment == _playhead.segment() && loaded) {
        co_await _engine.seekLoaded(milliseconds(place.fileMs), play, generation);
        co_return;
    }
    _playhead.setSegment(place.segment);
    // An engine that holds nothing needs no stop, which would only delay the first sound.
    if (LivePlayhead::isLoaded(_engine.state())) {
        co_await guarded(this, engine.stop());
        if (overtaken()) {
            co_return;
        }
    }
    // No wait comes between here and the engine's start, so a pause later than this follows it.
    const bool starts = play && !_engine.landsPaused(generation);
    if (starts) {
        _host.claimPlaybackFocus();
    }
    const QString& address = timeline.audioUrl(place.segment);
    noteStreamStart(address, starts);
    const auto source = _host.passageAudioSource(address);
    if (!source) {
        throw PlaybackException(u"The passage's audio is not installed content"_s);
    }
    // Also at 1.0: a shared engine must not keep the speed that another player left it at. The
    // engine takes operations in the order they are asked for, so the speed is in place before
    // the start without a turn of its own.
    QCoro::Task<> rate = engine.setPlaybackRate(_services.state.settings().playbackRate());
    if (starts) {
        // Armed before the call, since the engine answers only once sound has started, and a
        // dead stream never does.
        watchStreamStart(address);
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
    if (!overtaken()) {
        preloadAfter(timeline, place.segment);
    }
    co_await guarded(this, std::move(rate));
}

void PassageAudio::watchStreamStart(const QString& address) {
    _engine.watchStreamStart(address, _services.sources, [this] { launch(fallBack()); });
}

QCoro::Task<bool> PassageAudio::resume() {
    if (!_unstartedStream.isEmpty() && _host.playedPassage() && !_host.ignoresPositions()) {
        watchStreamStart(_unstartedStream);
    }
    co_return co_await _engine.resume();
}

void PassageAudio::preloadAfter(const PassageTimeline& timeline, int segment) {
    const int next = segment + 1;
    if (next >= timeline.segmentCount()) {
        return;
    }
    // A stream is asked for only when its turn comes.
    const QString& address = timeline.audioUrl(next);
    if (!_services.sources.playsOffline(address)) {
        return;
    }
    if (const auto source = _host.passageAudioSource(address)) {
        _engine.engine().preload(*source, milliseconds(timeline.segmentStartMs(next)));
    }
}

QCoro::Task<bool> PassageAudio::positionOrFallBack(qint64 ms, bool play, bool forceReload) {
    bool landed = false;
    bool failed = false;
    try {
        landed = co_await positionAt(ms, play, forceReload);
    } catch (const std::exception& error) {
        qCInfo(lcPassageAudio) << "Scripture audio could not be played:" << error.what();
        failed = true;
    }
    if (failed && play) {
        co_await fallBack();
    }
    if (landed && play) {
        co_await _host.startedPlaying();
    }
    co_return landed;
}

QCoro::Task<> PassageAudio::advanceSegment() {
    const PassageTimeline timeline = _timeline;
    if (!_host.playedPassage() || timeline.isEmpty()) {
        co_return;
    }
    const int next = _playhead.segment() + 1;
    if (next >= timeline.segmentCount()) {
        co_await _host.stop();
        co_return;
    }
    std::ignore = co_await positionOrFallBack(timeline.segmentStartOffsetMs(next), true);
}

bool PassageAudio::playNextFileIfAny() {
    if (streamWasCutShort()) {
        qCInfo(lcPassageAudio) << "A stream ended before its segment did";
        launch(fallBack());
        return true;
    }
    if (_playhead.segment() + 1 >= _timeline.segmentCount()) {
        return false;
    }
    launch(advanceSegment());
    return true;
}

bool PassageAudio::streamWasCutShort() const {
    const int segment = _playhead.segment();
    if (segment < 0 || segment >= _timeline.segmentCount() || _timeline.isOpenEnded(segment) ||
        _services.sources.playsOffline(_timeline.audioUrl(segment))) {
        return false;
    }
    const qint64 segmentEnd =
        _timeline.segmentStartOffsetMs(segment) + _timeline.segmentLengthMs(segment);
    return _playhead.position().count() < segmentEnd - cutShortMargin.count();
}

// The engine's positions

void PassageAudio::handlePosition(milliseconds position) {
    if (_engine.isPositioning() || _host.ignoresPositions()) {
        return;
    }
    const PassageTimeline& timeline = _timeline;
    if (!_host.playedPassage() || timeline.isEmpty()) {
        return;
    }
    const auto step = passagePositionStep(timeline, _playhead.segment(), position.count(),
                                          _playhead.previewWindow());
    switch (step.kind) {
    case PassagePositionStep::Kind::ignore:
        return;
    case PassagePositionStep::Kind::show: {
        if (_playhead.isSettlingAt(step.passageMs)) {
            return;
        }
        const milliseconds total(timeline.totalMs());
        const bool lengthChanged = _playhead.duration() != total;
        _playhead.moveTo(milliseconds(step.passageMs), total);
        if (lengthChanged) {
            emit changed();
        }
        return;
    }
    case PassagePositionStep::Kind::finishPreview:
        launch(_host.finishVersePreview());
        return;
    case PassagePositionStep::Kind::nextFile:
        launch(advanceSegment());
        return;
    case PassagePositionStep::Kind::end:
        launch(_host.stop());
        return;
    }
}

void PassageAudio::handleDuration(milliseconds duration) {
    const int segment = _playhead.segment();
    if (duration <= 0ms || _host.ignoresPositions() || !_host.playedPassage() ||
        !_timeline.isOpenEnded(segment)) {
        return;
    }
    const QString address = _timeline.audioUrl(segment);
    _fileLengths.insert(address, duration.count());
    _timeline.setFileLength(address, duration.count());
    _playhead.moveTo(_playhead.position(), milliseconds(_timeline.totalMs()));
    emit changed();
}

// Streams that never start

QCoro::Task<> PassageAudio::fallBack() {
    _engine.streamWatchdog().clear();
    _unstartedStream.clear();
    const ScripturePassage* played = _host.playedPassage();
    if (!played) {
        co_return;
    }
    const ScripturePassage dead = *played;
    const QString deadKey = _host.playedKey();
    // A seek made while the stream was starting is where the listener meant to be, though the
    // playhead shows it only once sound comes.
    const auto reached =
        verseReachedByStream(dead, landing().value_or(_playhead.position()), _playhead.segment());
    // What a load still under way would show belongs to the stream given up.
    _engine.overtake();
    try {
        co_await guarded(this, _engine.engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcPassageAudio) << "Could not release a dead stream:" << error.what();
    }
    if (!_host.playedPassage() || _host.playedKey() != deadKey) {
        co_return;
    }
    // Something else was played while the stream would not start: the card only stops.
    if (_host.playbackTakenByAnother()) {
        _host.giveUpPassageAudio();
        co_return;
    }
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(dead);
    if (!timeline.markers.isEmpty() &&
        _services.tts.hasVoiceForLocale(_host.scriptureTtsLocale(dead))) {
        const int verse =
            std::clamp(reached ? reached->index : 0, 0, int(timeline.markers.size()) - 1);
        co_await _host.readAloudFrom(verse);
        co_return;
    }
    _host.giveUpPassageAudio();
    emit audioUnavailable(_host.scriptureLanguage(dead));
}

} // namespace orvel
