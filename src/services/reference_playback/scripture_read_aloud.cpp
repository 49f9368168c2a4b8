/*
 * Reads a passage aloud one verse at a time and shows an estimated position, since speech has no
 * audio timeline of its own. playVerse starts a verse, the ticker moves the position while it is
 * spoken, and handleSpeechState launches the next verse or ends the reading when speech stops. The
 * active card holds the verse index, position, state and preview window that these steps share. It
 * may change to another passage during any wait, so coroutines compare it with the passage they
 * began with before they touch it again. _expectStop is set ahead of stops requested here, so that
 * they can be told from a verse's end.
 */
#include "services/reference_playback/scripture_read_aloud.h"

#include "models/references/passage_timeline.h"
#include "services/reference_playback/scripture_tts_notice.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

ScriptureReadAloud::ScriptureReadAloud(TtsService& tts, ActiveCard& card,
                                       ScriptureReadAloudHost& host, milliseconds startLimit,
                                       milliseconds tickInterval, QObject* parent)
    : QObject(parent),
      _tts(tts),
      _card(card),
      _host(host),
      _ticker(tickInterval, [this] { syncTick(); }),
      _startWatchdog(tts, startLimit) {}

QCoro::Task<> ScriptureReadAloud::playVerse(int index, std::optional<VerseWindow> preview) {
    if (!_card.passage()) {
        co_return;
    }
    const ScripturePassage passage = *_card.passage();
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(passage);
    const QString locale = _host.scriptureTtsLocale(passage);
    // Without a voice the call ends before focus is claimed or the card is altered.
    if (!_tts.hasVoiceForLocale(locale)) {
        co_return;
    }
    // Without a verse left that has words, the reading is over rather than silent for good.
    const auto verse = nextSpokenVerse(timeline, index, preview);
    if (!verse) {
        if (preview) {
            finishPreview(*preview);
        } else {
            finishReading();
        }
        co_return;
    }
    const VerseWindow& window = verse->window;
    // The verse found may come after the one asked for: if 4 has no words and 5 has, the card
    // moves on to 5, and handleSpeechState counts on from there.
    _card.setTtsVerseIndex(window.index);
    _card.setPreviewWindow(preview);
    _host.claimPlaybackFocus();
    // Armed before the first wait, so a start that hangs while the locale is set is covered as
    // well as one that hangs in speak().
    _startWatchdog.begin([this] { launch(abortFailedStart()); });
    co_await guarded(this, _tts.setLocale(locale));
    if (!_card.isPassage(passage)) {
        co_return;
    }
    _ticker.start(window.startMs);
    _card.holdState(PlayerState::playing);
    _card.setPosition(milliseconds(window.startMs), timeline.duration);
    _card.updateHighlightedVerse();
    emit changed();
    const bool accepted =
        co_await guarded(this, _tts.speak(verse->text, {.normalizeReferences = true}));
    // Speech that was refused will not report an end, so the card is taken down here. If the card
    // has moved to another passage, its state and the focus are no longer this call's to give up.
    if (!accepted && _card.isPassage(passage)) {
        _startWatchdog.clear();
        stopTicker(true);
        // Saved before clear(), while the card still names the passage that the state belongs to.
        _host.saveCurrentPlaybackState({.resetPosition = true});
        _card.clear();
        _host.releasePlaybackFocusIfOwned();
    }
}

QCoro::Task<> ScriptureReadAloud::positionAt(qint64 ms, bool play,
                                             std::optional<VerseWindow> preview) {
    if (!_card.passage()) {
        co_return;
    }
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(*_card.passage());
    // Reading can start only at the beginning of a verse, so the time is brought back to it: 7300
    // in a spoken verse from 6000 to 9000 puts the card at 6000.
    const auto window = spokenVerseWindowAt(timeline, ms, preview);
    if (!window) {
        co_return;
    }
    const ScripturePassage passage = *_card.passage();
    _card.setPreviewWindow(preview);
    _card.setTtsVerseIndex(window->index);
    if (_tts.isActive()) {
        // Set before the call, because the speech state can change while stop() is awaited;
        // handleSpeechState would otherwise be able to take it for a finished verse and launch the
        // next.
        _expectStop = true;
        co_await guarded(this, _tts.stop());
        if (!_card.isPassage(passage)) {
            co_return;
        }
    }
    stopTicker(false);
    _ticker.setBaseMs(window->startMs);
    _card.holdState(play ? PlayerState::playing : PlayerState::paused);
    _card.setPosition(milliseconds(window->startMs), timeline.duration);
    _card.updateHighlightedVerse();
    emit changed();
    if (play) {
        co_await playVerse(window->index, preview);
    }
}

QCoro::Task<> ScriptureReadAloud::togglePlayPause() {
    if (!_card.passage()) {
        co_return;
    }
    const ScripturePassage passage = *_card.passage();
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(passage);
    if (timeline.markers.isEmpty()) {
        co_return;
    }
    if (_card.state() == PlayerState::playing) {
        co_await guarded(this, _tts.pause());
        if (_card.isPassage(passage)) {
            pauseTicker();
            _card.setState(PlayerState::paused);
        }
        co_return;
    }
    // std::clamp needs a lower bound no greater than the upper one, which the return on empty
    // markers above ensures. An index of 7 with five markers becomes 4.
    const int verse = std::clamp(_card.ttsVerseIndex(), 0, int(timeline.markers.size()) - 1);
    if (_card.state() == PlayerState::paused) {
        const QString text = ScripturePassage::stripVerseLabel(timeline.markers[verse].text);
        // Speech is resumed only if what it holds is the text of the card's present verse. After a
        // move to another verse the texts differ, and the verse is started afresh below.
        if (_tts.isPaused() && _tts.currentText() == text) {
            if (text.isEmpty()) {
                co_return;
            }
            const QString locale = _host.scriptureTtsLocale(passage);
            const bool canResume = _tts.canResumePausedUtterance(text);
            if (!canResume && !_tts.hasVoiceForLocale(locale)) {
                co_return;
            }
            _host.claimPlaybackFocus();
            _startWatchdog.begin([this] { launch(abortFailedStart()); });
            // An utterance that cannot be continued needs a voice and the locale again, as a new
            // one does.
            if (!canResume) {
                co_await guarded(this, _tts.setLocale(locale));
                if (!_card.isPassage(passage)) {
                    co_return;
                }
            }
            // The estimate goes on from the paused position, not from the start of the verse as in
            // playVerse.
            _ticker.start(_card.position().count());
            _card.holdState(PlayerState::playing);
            _card.setPosition(_card.position(), timeline.duration);
            emit changed();
            co_await guarded(this, _tts.resume(text));
            co_return;
        }
    }
    _card.setPreviewWindow(std::nullopt);
    // A fresh start goes to the beginning of the verse: a card left at 7300 in a verse that starts
    // at 6000 reads from 6000.
    if (_card.position() > 0ms || _card.ttsVerseIndex() > 0) {
        co_await playVerse(verse);
    } else {
        _card.setTtsVerseIndex(0);
        _card.setPosition(0ms, _card.duration());
        co_await playVerse(0);
    }
}

QCoro::Task<> ScriptureReadAloud::stop() {
    const std::optional<ScripturePassage> passage = _card.passage();
    // Disarmed first, so that a pending start cannot be aborted while the stop below is awaited.
    clearStartWatchdog();
    if (ActiveCard::isLoaded(_card.state())) {
        _expectStop = true;
        co_await guarded(this, _tts.stop());
        if (!passage || !_card.isPassage(*passage)) {
            co_return;
        }
    }
    stopTicker(true);
    _card.holdState(PlayerState::stopped);
    _card.setPosition(0ms, 0ms);
    _card.updateHighlightedVerse();
    emit changed();
    _host.releasePlaybackFocusIfOwned();
}

QCoro::Task<> ScriptureReadAloud::abortFailedStart() {
    TtsStartWatchdog& watchdog = _startWatchdog;
    // A watchdog already cleared, or speech that has begun after all, means there is no failed
    // start to undo.
    if (!watchdog.armed() || _tts.nativeStarted()) {
        watchdog.clear();
        co_return;
    }
    watchdog.clear();
    stopTicker(true);
    const auto key = _card.key();
    _host.saveCurrentPlaybackState({.resetPosition = true});
    if (_tts.isActive()) {
        _expectStop = true;
        co_await guarded(this, _tts.stop());
    }
    // Another card chosen during the stop is left alone. If the card has no key by now, the
    // clean-up goes on, so that focus is still released.
    if (_card.key() && _card.key() != key) {
        co_return;
    }
    _card.clear();
    _host.releasePlaybackFocusIfOwned();
}

void ScriptureReadAloud::finishReading() {
    stopTicker(true);
    _host.saveCurrentPlaybackState({.resetPosition = true});
    _card.clear();
    _host.releasePlaybackFocusIfOwned();
}

void ScriptureReadAloud::finishPreview(VerseWindow finished) {
    _card.setPreviewWindow(std::nullopt);
    stopTicker(false);
    _card.setState(PlayerState::paused);
    const auto selected =
        _card.passage() ? _host.scriptureSelectionWindow(*_card.passage()) : std::nullopt;
    // The card returns to the start only if the range just read is still the selected one; with
    // another selection or none it stays paused where the reading ended.
    if (selected && selected->startMs == finished.startMs && selected->endMs == finished.endMs) {
        launch(positionAt(selected->startMs, false, std::nullopt));
    }
}

void ScriptureReadAloud::syncTick() {
    if (!_card.readsScriptureAloud() || _card.state() != PlayerState::playing) {
        return;
    }
    const milliseconds total = _host.scriptureTtsTimeline(*_card.passage()).duration;
    // With an empty estimate there is no scale to place a position on, so the card keeps the one
    // it has.
    if (total <= 0ms) {
        return;
    }
    _card.setPosition(milliseconds(_ticker.estimateMs(total.count(), _card.previewWindow())),
                      total);
}

void ScriptureReadAloud::pauseTicker() {
    const qint64 total =
        _card.passage() ? _host.scriptureTtsTimeline(*_card.passage()).duration.count() : 0;
    _card.setPosition(milliseconds(_ticker.pause(total)), _card.duration());
}

void ScriptureReadAloud::stopTicker(bool resetBase) {
    _ticker.stop(resetBase);
}

void ScriptureReadAloud::handleSpeechState() {
    switch (readScriptureTtsNotice(_tts, _expectStop, &_startWatchdog)) {
    case ScriptureTtsNotice::none:
        return;
    case ScriptureTtsNotice::paused:
        // The position is fixed before the state changes to paused, so the card stops at the last
        // estimate.
        pauseTicker();
        _card.setState(PlayerState::paused);
        _host.releasePlaybackFocusIfOwned();
        return;
    case ScriptureTtsNotice::stopped:
        break;
    }
    // Speech that stops while the card is not playing has not finished a verse, and must not start
    // the next one.
    if (_card.state() != PlayerState::playing) {
        return;
    }
    // The verse has been spoken to its end.
    stopTicker(false);
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(*_card.passage());
    const QList<qint64> offsets = verseMarkerOffsets(timeline.markers);
    const qint64 total = timeline.duration.count();
    // The estimate may be off when the speech ends. For a verse from 6000 to 9000 with the
    // estimate at 8600, the card is set to 9000, the verse's end on the timeline.
    if (const auto window = verseWindowForIndex(offsets, _card.ttsVerseIndex(), total)) {
        _card.setPosition(milliseconds(window->endMs), timeline.duration);
    }
    // A selection of several verses is read to its end, which the next verse looked for shows.
    const int next = _card.ttsVerseIndex() + 1;
    // With five verses, the end of verse 4 gives 5, which is past the last index, so the preview
    // or the whole reading finishes.
    if (next < offsets.size()) {
        launch(playVerse(next, _card.previewWindow()));
    } else if (const auto preview = _card.previewWindow()) {
        finishPreview(*preview);
    } else {
        finishReading();
    }
}

} // namespace orvel
