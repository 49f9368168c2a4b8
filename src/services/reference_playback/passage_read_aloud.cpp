#include "services/reference_playback/passage_read_aloud.h"

#include "models/references/passage_timeline.h"
#include "services/reference_playback/scripture_tts_notice.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

PassageReadAloud::PassageReadAloud(TtsService& tts, ReferencePlayhead& playhead,
                                   PassageReadAloudHost& host, milliseconds startLimit,
                                   milliseconds tickInterval, QObject* parent)
    : QObject(parent),
      _tts(tts),
      _playhead(playhead),
      _host(host),
      _ticker(tickInterval, [this] { syncTick(); }),
      _startWatchdog(tts, startLimit) {}

void PassageReadAloud::syncTick() {
    if (!_host.isScriptureTtsMode() || !_playhead.isPlaying()) {
        return;
    }
    const qint64 total = _host.scriptureTtsTimeline().duration.count();
    if (total <= 0) {
        return;
    }
    if (_playhead.duration().count() != total) {
        _playhead.setDuration(milliseconds(total));
        emit changed();
    }
    _playhead.setPosition(milliseconds(_ticker.estimateMs(total, _playhead.previewWindow())));
}

void PassageReadAloud::pauseTicker() {
    _playhead.setPosition(
        milliseconds(_ticker.pause(_host.scriptureTtsTimeline().duration.count())));
}

void PassageReadAloud::stopTicker(bool resetBase) {
    _ticker.stop(resetBase);
}

QCoro::Task<> PassageReadAloud::playVerse(int index, std::optional<VerseWindow> preview) {
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline();
    const QString locale = _host.scriptureTtsLocale(_host.reference());
    if (!_tts.hasVoiceForLocale(locale)) {
        co_return;
    }
    // Without a verse left that has words, the reading is over rather than silent for good.
    const auto verse = nextSpokenVerse(timeline, index, preview);
    if (!verse) {
        if (preview) {
            finishPreview(*preview);
        } else if (_playhead.isPlaying()) {
            finishReading();
        }
        co_return;
    }

    const VerseWindow& window = verse->window;
    _host.claimPlayback();
    _playhead.setTtsVerseIndex(window.index);
    _playhead.setPreviewWindow(preview);
    _startWatchdog.begin([this] { launch(abortFailedStart()); });
    co_await guarded(this, _tts.setLocale(locale));
    _ticker.start(window.startMs);
    _playhead.setDuration(timeline.duration);
    _playhead.setPosition(milliseconds(window.startMs));
    _playhead.setState(PlayerState::playing);
    emit changed();
    const bool accepted =
        co_await guarded(this, _tts.speak(verse->text, {.normalizeReferences = true}));
    if (!accepted) {
        _startWatchdog.clear();
        stopTicker(true);
        _playhead.setState(PlayerState::stopped);
    }
}

void PassageReadAloud::finishReading() {
    // The next play starts the passage again, not its last verse.
    _playhead.setTtsVerseIndex(0);
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setDuration(0ms);
    stopTicker(true);
    emit changed();
    emit positionChanged();
    _host.releasePlayback();
}

void PassageReadAloud::handleSpeechState() {
    switch (readScriptureTtsNotice(_tts, _ignoreNextStop, &_startWatchdog)) {
    case ScriptureTtsNotice::none:
        return;
    case ScriptureTtsNotice::paused:
        if (_ticker.isRunning()) {
            pauseTicker();
        }
        _playhead.setState(PlayerState::paused);
        _host.releasePlayback();
        return;
    case ScriptureTtsNotice::stopped:
        break;
    }
    if (!_playhead.isPlaying()) {
        return;
    }
    // A verse has ended.
    stopTicker(false);
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline();
    const QList<qint64> offsets = verseMarkerOffsets(timeline.markers);
    if (const auto window =
            verseWindowForIndex(offsets, _playhead.ttsVerseIndex(), timeline.duration.count())) {
        _playhead.setDuration(timeline.duration);
        _playhead.setPosition(milliseconds(window->endMs));
    }
    const int next = _playhead.ttsVerseIndex() + 1;
    const std::optional<VerseWindow> preview = _playhead.previewWindow();
    if (!preview) {
        if (next < offsets.size()) {
            launch(playVerse(next));
        } else {
            finishReading();
        }
        return;
    }
    // A range of several verses is read to its end.
    if (next < offsets.size()) {
        launch(playVerse(next, preview));
    } else {
        finishPreview(*preview);
    }
}

void PassageReadAloud::finishPreview(VerseWindow finished) {
    _playhead.setPreviewWindow(std::nullopt);
    _playhead.setState(PlayerState::paused);
    if (_host.isScriptureRange(finished)) {
        launch(positionAt(finished.startMs, false, std::nullopt));
    }
}

QCoro::Task<> PassageReadAloud::togglePlayPause() {
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline();
    if (timeline.markers.isEmpty()) {
        co_return;
    }
    if (_playhead.isPlaying()) {
        co_await guarded(this, _tts.pause());
        pauseTicker();
        _playhead.setState(PlayerState::paused);
        co_return;
    }
    if (_playhead.state() == PlayerState::paused) {
        const int verse =
            std::clamp(_playhead.ttsVerseIndex(), 0, int(timeline.markers.size()) - 1);
        const QString text = ScripturePassage::stripVerseLabel(timeline.markers[verse].text);
        if (_tts.isPaused() && _tts.currentText() == text) {
            if (text.isEmpty()) {
                co_return;
            }
            const QString locale = _host.scriptureTtsLocale(_host.reference());
            const bool resumes = _tts.canResumePausedUtterance(text);
            if (!resumes && !_tts.hasVoiceForLocale(locale)) {
                co_return;
            }
            _host.claimPlayback();
            _startWatchdog.begin([this] { launch(abortFailedStart()); });
            if (!resumes) {
                co_await guarded(this, _tts.setLocale(locale));
            }
            _ticker.start(_playhead.position().count());
            _playhead.setDuration(timeline.duration);
            _playhead.setState(PlayerState::playing);
            emit changed();
            co_await guarded(this, _tts.resume(text));
            co_return;
        }
    }
    _playhead.setPreviewWindow(std::nullopt);
    int verse = _playhead.ttsVerseIndex();
    if (_playhead.position() <= 0ms && _playhead.ttsVerseIndex() <= 0) {
        verse = 0;
        _playhead.setTtsVerseIndex(0);
        _playhead.setPosition(0ms);
    }
    co_await playVerse(verse);
}

QCoro::Task<> PassageReadAloud::positionAt(qint64 ms, bool play,
                                           std::optional<VerseWindow> preview) {
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline();
    const auto window = spokenVerseWindowAt(timeline, ms, preview);
    if (!window) {
        co_return;
    }
    _playhead.setPreviewWindow(preview);
    _playhead.setTtsVerseIndex(window->index);
    if (_tts.isActive()) {
        _ignoreNextStop = true;
        co_await guarded(this, _tts.stop());
    }
    stopTicker(false);
    const qint64 shownStart =
        preview ? std::max(window->startMs, preview->startMs) : window->startMs;
    _ticker.setBaseMs(window->startMs);
    _playhead.setDuration(timeline.duration);
    _playhead.setPosition(milliseconds(shownStart));
    _playhead.setState(play ? PlayerState::playing : PlayerState::paused);
    emit changed();
    if (play) {
        co_await playVerse(window->index, preview);
    }
}

QCoro::Task<> PassageReadAloud::stop() {
    clearStartWatchdog();
    if (_playhead.state() == PlayerState::playing || _playhead.state() == PlayerState::paused) {
        _ignoreNextStop = true;
        co_await guarded(this, _tts.stop());
    }
    stopTicker(false);
    _playhead.setState(PlayerState::stopped);
}

QCoro::Task<> PassageReadAloud::abortFailedStart() {
    TtsStartWatchdog& watchdog = _startWatchdog;
    if (!watchdog.armed() || _tts.nativeStarted()) {
        watchdog.clear();
        co_return;
    }
    watchdog.clear();
    stopTicker(true);
    _host.writeSavedState(_host.reference().key(), PreservedPlaybackState{});
    if (_tts.isActive()) {
        _ignoreNextStop = true;
        co_await guarded(this, _tts.stop());
    }
    _playhead.holdState(PlayerState::stopped);
    _playhead.holdPosition(0ms);
    _playhead.setDuration(0ms);
    emit changed();
    emit positionChanged();
    _host.releasePlayback();
}

} // namespace orvel
