/*
 * Moves a reference held as one file to a time, and feeds the engine's positions back to the
 * playhead. The two public positioning methods differ in how they find the source and the length
 * to clamp to, then share positionLoadable, which either loads the source or only seeks in what is
 * loaded. Incoming positions either move the playhead or, at the end of a preview, hand over to
 * the host to finish it.
 */
#include "services/reference_playback/single_file_audio.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/shared_engine.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QFileInfo>

#include <algorithm>

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

SingleFileAudio::SingleFileAudio(PlaybackCoreServices services, ReferencePlayhead& playhead,
                                 SharedEngine& engine, ReferenceEngineHost& host, QObject* parent)
    : QObject(parent), _services(services), _playhead(playhead), _engine(engine), _host(host) {}

QCoro::Task<> SingleFileAudio::positionRecording(qint64 ms, bool play) {
    // A copy, not a reference: it is read again after the wait below, when the host may have moved
    // on to another one.
    const ReferenceAudio current = _host.reference();
    const QString path = current.audioUrl.value_or(QString());
    if (!current.isRecording() || path.isEmpty() || !QFileInfo::exists(path)) {
        co_return;
    }
    qint64 limit = _playhead.duration().count();
    // Until the playhead knows a length, the one stored with the take bounds the target.
    if (_playhead.duration() < 1ms) {
        limit = current.recording ? current.recording->durationMs : 0;
    }
    // With a limit of 60000, a target of 75000 becomes 60000 and -200 becomes 0. With no known
    // length the time goes through as asked, even if negative.
    const qint64 target = limit < 1 ? ms : std::clamp<qint64>(ms, 0, limit);
    co_await positionLoadable(AudioSource::file(path), target, play);
    _playhead.setPosition(milliseconds(target));
    // The stored length of the take replaces whatever the playhead held, but only when it differs,
    // so changed is not emitted on every seek.
    if (current.recording && current.recording->durationMs > 0 &&
        _playhead.duration() != current.recording->duration()) {
        _playhead.setDuration(current.recording->duration());
        emit changed();
    }
}

QCoro::Task<> SingleFileAudio::positionGenericAudio(qint64 ms, bool play) {
    const QString address = _host.reference().audioUrl.value_or(QString());
    if (address.isEmpty()) {
        co_return;
    }
    // No source means that the host does not accept the address, which is raised as an error,
    // unlike the empty address above, which is simply ignored.
    auto source = _host.contentAudioSource(address);
    if (!source) {
        throw PlaybackException(u"The audio is not installed content"_s);
    }
    const qint64 limit = _playhead.duration().count();
    const qint64 target = limit < 1 ? ms : std::clamp<qint64>(ms, 0, limit);
    co_await positionLoadable(std::move(*source), target, play);
    _playhead.setPosition(milliseconds(target));
}

QCoro::Task<> SingleFileAudio::positionLoadable(AudioSource source, qint64 target, bool play) {
    // Both have to be loaded for a bare seek; if either is not, the source is given to the engine
    // afresh.
    const bool loaded = ReferencePlayhead::isLoaded(_playhead.state()) &&
                        ReferencePlayhead::isLoaded(_engine.state());
    PlaybackAudioEngine& player = _engine.engine();
    // Taken before the first wait, so that any load, seek or pause arriving during the steps below
    // can be recognised at the end.
    const quint64 generation = _engine.beginPositioning();
    if (!loaded) {
        if (play) {
            _host.claimPlaybackFocus();
            // The engine tells of playing only once a stream has come: meanwhile the card shows
            // the start, so that a press, another tab or another player pauses it.
            if (source.kind == AudioSource::Kind::url && !_playhead.isPlaying()) {
                _playhead.setState(PlayerState::playing);
            }
            co_await applyPlaybackRate();
            co_await guarded(this, player.play(std::move(source), milliseconds(target)));
        } else {
            // The source has to be set before the seek, which needs something to seek in; the
            // closing pause leaves the engine loaded but silent.
            co_await guarded(this, player.setSource(std::move(source)));
            co_await guarded(this, player.seek(milliseconds(target)));
            co_await applyPlaybackRate();
            co_await guarded(this, player.pause());
        }
    } else {
        co_await _engine.seekLoaded(milliseconds(target), play, generation);
    }
    // The host hears of a start only if this load is still the newest and no pause came during it.
    if (play && !_engine.isOvertaken(generation) && !_engine.landsPaused(generation)) {
        co_await _host.startedPlaying();
    }
}

QCoro::Task<> SingleFileAudio::applyPlaybackRate() {
    // Always set, so that an engine shared with another player never keeps that one's speed.
    co_await guarded(this,
                     _engine.engine().setPlaybackRate(_services.state.settings().playbackRate()));
}

void SingleFileAudio::handlePosition(milliseconds position) {
    // A take without its recording data goes the general way below. A preview ending at 8000
    // finishes at position 8000 already, and that position is not shown.
    const ReferenceAudio& current = _host.reference();
    if (current.isRecording() && current.recording) {
        handleRecordingPosition(position);
    } else if (_playhead.previewWindow() && position.count() >= _playhead.previewWindow()->endMs) {
        launch(_host.finishVersePreview());
    } else {
        _playhead.setPosition(position);
    }
}

void SingleFileAudio::handleRecordingPosition(milliseconds position) {
    // While the host is stopping, late positions neither move the playhead nor finish a preview a
    // second time.
    if (_host.isStopping()) {
        return;
    }
    if (_playhead.previewWindow() && position.count() >= _playhead.previewWindow()->endMs) {
        launch(_host.finishVersePreview());
        return;
    }
    // Checked after the preview's end, so settling never holds back finishing it.
    if (_playhead.isSettlingAt(position.count())) {
        return;
    }
    _playhead.setPosition(position);
}

} // namespace orvel
