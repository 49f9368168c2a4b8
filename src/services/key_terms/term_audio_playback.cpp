/*
 * Drives one audio engine through either a single file or a queue of marked spans. Opening and
 * seeking pass through follow, which flags the engine as moving until the operation settles, and
 * position and completion reports are ignored meanwhile. Afterwards those reports advance the
 * queue or end it. Endings go through stopTermPlayback, which resets the shared state and raises
 * the generation so that pending operations no longer act on it.
 */
#include "services/key_terms/term_audio_playback.h"

#include "services/key_terms/term_audio_folders.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "utils/async.h"

#include <QFileInfo>

namespace orvel {

using std::chrono::milliseconds;

TermAudioPlayback::TermAudioPlayback(PlaybackServices& playback, QString ownerId,
                                     const TermAudioFolders& folders)
    : _engine(playback.createEngine()),
      _owner(playback.coordinator(), std::move(ownerId)),
      _folders(folders) {
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this,
            &TermAudioPlayback::stopTermPlayback);
    connect(_engine.get(), &AudioPlayer::positionChanged, this, &TermAudioPlayback::onPosition);
    connect(_engine.get(), &AudioPlayer::playerCompleted, this, &TermAudioPlayback::onCompleted);
    // A failure that arrives once playback has stopped is ignored.
    connect(_engine.get(), &AudioPlayer::playerFailed, this, [this] {
        if (_playingPath) {
            fail();
        }
    });
}

TermAudioPlayback::~TermAudioPlayback() = default;

bool TermAudioPlayback::termMarkWindowIsPlaying(const TermMarkSeek& seek) const {
    // Only the current span is asked, so a mark still waiting in the queue does not count as
    // playing.
    return _currentSpan >= 0 && _spans[_currentSpan].covers(seek.recordingId, seek.positionMs);
}

void TermAudioPlayback::toggleTermPlayback(const QString& path, TermAudioKind kind) {
    if (_moving) {
        return;
    }
    // This is read before stopping, which clears the path it compares with.
    const bool wasPlaying = isPlaying(path);
    stopTermPlayback();
    if (wasPlaying) {
        return;
    }
    if (auto source = sourceForTermPlayback(path, kind, _folders.supportFolder(),
                                            _folders.resourceRoot(), _folders.contentCache())) {
        play(path, std::move(*source), 0);
    } else {
        emit audioMissing();
    }
}

void TermAudioPlayback::toggleTermMarkWindow(const TermMarkSeek& seek) {
    if (termMarkWindowIsPlaying(seek)) {
        stopTermPlayback();
    } else {
        startQueue(termMarkPlaybackSpans({seek}), false);
    }
}

void TermAudioPlayback::playTermSeekQueue(const QList<TermMarkSeek>& seeks) {
    startQueue(termMarkPlaybackSpans(seeks), true);
}

void TermAudioPlayback::stopTermPlayback() {
    // A follow still waiting sees the new number and leaves the state alone.
    ++_generation;
    _moving = _playingAll = false;
    _spans.clear();
    _currentSpan = -1;
    // The path is emptied before anything is announced, so a repeated or nested call emits nothing
    // more.
    if (std::exchange(_playingPath, {})) {
        // Letting go of the file allows it to be deleted.
        launch(_engine->release());
        _owner.releasePlaybackIfOwner();
        emit changed();
    }
}

void TermAudioPlayback::startQueue(QList<TermMarkSpan> spans, bool isAll) {
    if (_moving || spans.isEmpty()) {
        return;
    }
    _spans = std::move(spans);
    _currentSpan = -1;
    _playingAll = isAll;
    _reportedMissing.clear();
    playSpan(0, false);
}

void TermAudioPlayback::playSpan(qsizetype index, bool afresh) {
    // Spans whose file is gone are skipped. Once one is, the next is opened afresh, and an index
    // past the end stops playback.
    for (; index < _spans.size() && !QFileInfo(_spans[index].filePath).isFile(); ++index) {
        afresh = true;
        if (!_reportedMissing.contains(_spans[index].filePath)) {
            _reportedMissing.insert(_spans[index].filePath);
            emit audioMissing();
        }
    }
    if (index >= _spans.size()) {
        stopTermPlayback();
        return;
    }
    _currentSpan = index;
    // A copy is needed because a listener to changed may stop playback, which clears the list.
    const TermMarkSpan span = _spans[index];
    // When the file is already open, a seek to the span's start is enough.
    if (afresh || !isPlaying(span.filePath)) {
        play(span.filePath, AudioSource::file(span.filePath), span.startMs);
    } else {
        emit changed();
        launch(follow(_engine->seek(milliseconds(span.startMs))));
    }
}

void TermAudioPlayback::play(const QString& path, AudioSource source, qint64 fromMs) {
    _owner.claimPlayback();
    _playingPath = path;
    emit changed();
    launch(follow(_engine->play(std::move(source), milliseconds(fromMs))));
}

QCoro::Task<> TermAudioPlayback::follow(QCoro::Task<> move) {
    const quint64 generation = ++_generation;
    _moving = true;
    bool hasFailed = false;
    try {
        co_await guarded(this, std::move(move));
    } catch (const PlaybackException&) {
        hasFailed = true;
    }
    // A later start, seek or stop now owns the state, so neither the moving flag nor a failure of
    // this operation may touch it.
    if (generation != _generation) {
        co_return;
    }
    _moving = false;
    if (hasFailed) {
        fail();
    } else {
        // A very short file may have ended already.
        onCompleted();
    }
}

void TermAudioPlayback::onPosition(milliseconds position) {
    // A single file has no span and simply plays to its end.
    if (_moving || _currentSpan < 0) {
        return;
    }
    const auto decision = termPlaybackAtPosition(_currentSpan, position.count(), _spans);
    if (decision.step == TermPlaybackStep::stop) {
        stopTermPlayback();
    } else if (decision.step != TermPlaybackStep::stay) {
        playSpan(decision.spanIndex, decision.step == TermPlaybackStep::playNext);
    }
}

void TermAudioPlayback::onCompleted() {
    if (!_moving && _playingPath && _engine->state() == PlayerState::completed) {
        // The ended file is opened afresh even if the next span lies in it. For a single file the
        // index is -1 + 1 = 0 with no spans, which is past the end, so playback stops.
        playSpan(_currentSpan + 1, true);
    }
}

void TermAudioPlayback::fail() {
    // Stopping first means listeners to playFailed find the state already reset.
    stopTermPlayback();
    emit playFailed();
}

} // namespace orvel
