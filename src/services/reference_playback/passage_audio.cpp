#include "services/reference_playback/passage_audio.h"

#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/passage_position.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/reference_source_rule.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/undo_unless_gone.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcReferencePlayer)

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

PassageAudio::PassageAudio(ReferenceAudioSources& sources, TtsService& tts,
                           ReferencePlayhead& playhead, SharedEngine& engine,
                           PassageAudioHost& host, QObject* parent)
    : QObject(parent),
      _sources(sources),
      _tts(tts),
      _playhead(playhead),
      _engine(engine),
      _host(host) {}

void PassageAudio::setPassage(const std::optional<ScripturePassage>& passage) {
    _timeline = passage ? PassageTimeline(*passage) : PassageTimeline();
}

QCoro::Task<> PassageAudio::switchSegment(int index, bool armWatchdog, bool playAfterPosition,
                                          std::optional<qint64> seekMs) {
    if (!_host.reference().passage || index < 0 || index >= _timeline.segmentCount()) {
        co_return;
    }
    const qint64 start = _timeline.segmentStartMs(index);
    const qint64 end = std::max(_timeline.segmentEndMs(index), start);
    const qint64 target = std::clamp(seekMs.value_or(start), start, end);
    const QString address = _timeline.audioUrl(index);
    _isSwitchingSegment = true;
    const auto switched = undoUnlessGone(this, [this] { _isSwitchingSegment = false; });
    _playhead.setSegment(index);
    PlaybackAudioEngine& player = _engine.engine();
    if (ReferencePlayhead::isLoaded(player.state())) {
        co_await guarded(this, player.stop());
    }
    // The engine takes operations in the order they are asked for, so the speed is in place
    // before the start without a turn of its own.
    QCoro::Task<> rate = player.setPlaybackRate(_host.playbackRate());
    if (playAfterPosition) {
        // Armed before the start, which may itself be what stalls.
        if (armWatchdog) {
            _engine.watchStreamStart(address, _sources, [this] { launch(handleDeadStream()); });
        }
        _host.claimPlaybackFocus();
        co_await guarded(this, player.play(_sources.audioSource(address), milliseconds(target)));
    } else {
        co_await guarded(this, player.setSource(_sources.audioSource(address)));
        co_await guarded(this, player.seek(milliseconds(target)));
    }
    // The next file opens while this one plays, so that the join is not heard. A stream is
    // asked for only when its turn comes.
    if (const int next = index + 1; next < _timeline.segmentCount()) {
        const QString nextAddress = _timeline.audioUrl(next);
        if (_sources.playsOffline(nextAddress)) {
            player.preload(_sources.audioSource(nextAddress),
                           milliseconds(_timeline.segmentStartMs(next)));
        }
    }
    co_await guarded(this, std::move(rate));
}

QCoro::Task<> PassageAudio::advanceSegment() {
    const int next = _playhead.segment() + 1;
    if (next >= _timeline.segmentCount()) {
        co_await _host.stop();
        co_return;
    }
    co_await switchSegment(next, true, true, std::nullopt);
    _playhead.setDuration(milliseconds(_timeline.totalMs()));
    _playhead.setPosition(milliseconds(_timeline.segmentStartOffsetMs(next)));
    emit changed();
}

QCoro::Task<> PassageAudio::positionAt(qint64 ms, bool play) {
    if (!_host.reference().passage || _timeline.isEmpty()) {
        co_return;
    }
    const qint64 target = std::clamp<qint64>(ms, 0, std::max<qint64>(_timeline.totalMs(), 0));
    const auto place = _timeline.locate(target);
    const bool loaded = ReferencePlayhead::isLoaded(_playhead.state()) &&
                        ReferencePlayhead::isLoaded(_engine.state());
    if (place->segment != _playhead.segment() || !loaded) {
        if (play) {
            _host.claimPlaybackFocus();
        }
        co_await switchSegment(place->segment, play, play, place->fileMs);
        if (!play) {
            co_await guarded(this, _engine.engine().pause());
        }
    } else {
        _isSwitchingSegment = true;
        const auto sought = undoUnlessGone(this, [this] { _isSwitchingSegment = false; });
        PlaybackAudioEngine& player = _engine.engine();
        co_await guarded(this, player.seek(milliseconds(place->fileMs)));
        if (play) {
            _host.claimPlaybackFocus();
            co_await guarded(this, player.resume());
        } else {
            co_await guarded(this, player.pause());
        }
    }
    _playhead.setDuration(milliseconds(_timeline.totalMs()));
    _playhead.setPosition(milliseconds(target));
    emit changed();
}

void PassageAudio::handlePosition(milliseconds position) {
    if (_isSwitchingSegment || _host.isStopping()) {
        return;
    }
    const auto step = passagePositionStep(_timeline, _playhead.segment(), position.count(),
                                          _playhead.previewWindow());
    switch (step.kind) {
    case PassagePositionStep::Kind::ignore:
        return;
    case PassagePositionStep::Kind::show:
        if (_playhead.isSettlingAt(step.passageMs)) {
            return;
        }
        if (_playhead.duration().count() != _timeline.totalMs()) {
            _playhead.setDuration(milliseconds(_timeline.totalMs()));
            emit changed();
        }
        _playhead.setPosition(milliseconds(step.passageMs));
        return;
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

QCoro::Task<> PassageAudio::handleDeadStream() {
    _engine.streamWatchdog().clear();
    const ReferenceAudio dead = _host.reference();
    if (!dead.isScripture() || !dead.passage) {
        co_return;
    }
    const auto reached =
        verseReachedByStream(*dead.passage, _playhead.position(), _playhead.segment());
    try {
        co_await guarded(this, _engine.engine().release());
    } catch (const std::exception& error) {
        qCWarning(lcReferencePlayer) << "Could not release a dead stream:" << error.what();
    }
    if (!_host.reference().isSameReference(dead)) {
        co_return;
    }
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline();
    if (!timeline.markers.isEmpty() &&
        _tts.hasVoiceForLocale(ReferenceSourceRule::scriptureTtsLocale(dead))) {
        const int verse =
            std::clamp(reached ? reached->index : 0, 0, int(timeline.markers.size()) - 1);
        co_await _host.readAloudFrom(verse);
        co_return;
    }
    _playhead.setState(PlayerState::stopped);
    const bool known = dead.translationInfo && !dead.translationInfo->language.isEmpty();
    emit audioUnavailable(known ? dead.translationInfo->language : u"eng"_s);
}

} // namespace orvel
