/*
 * Reads a passage aloud one verse per utterance, while a ticker estimates the playhead between the
 * speech service's notices. Positioning and the play button lead to `playVerse`; when a verse has
 * been spoken, `handleSpeechState` asks for the next one or tells the host that the reading ended.
 * The host may move to another passage during an await, so the passage is checked again before the
 * playhead is touched. `_expectStop` is set before each stop requested here, so that its notice is
 * not taken for the end of a verse.
 */
#include "services/reference_playback/passage_read_aloud.h"

#include "models/references/passage_timeline.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/scripture_tts_notice.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

std::optional<VerseWindow> verseReachedByStream(const ScripturePassage& passage,
                                                milliseconds position, int segment) {
    const PassageTimeline recorded(passage);
    // The playhead can lag behind the segment. If the failed file starts at 60000 ms and the
    // position is still 59800, 60000 counts, and reading begins in that file's chapter rather than
    // with the verse before it.
    const qint64 reachedMs =
        std::max<qint64>(position.count(), recorded.segmentStartOffsetMs(segment));
    return verseWindowAtOffsets(verseMarkerOffsets(passage.verseMarkers), reachedMs,
                                recorded.totalMs());
}

PassageReadAloud::PassageReadAloud(TtsService& tts, const SettingsStore& settings,
                                   LivePlayhead& playhead, PassageReadAloudHost& host,
                                   milliseconds startLimit, milliseconds tickInterval,
                                   QObject* parent)
    : QObject(parent),
      _tts(tts),
      _settings(settings),
      _playhead(playhead),
      _host(host),
      _ticker(tickInterval, [this] { syncTick(); }),
      _startWatchdog(tts, startLimit) {}

QCoro::Task<> PassageReadAloud::chooseVoice(const QString& locale) {
    // The voice name is read from the settings each time, so a new choice holds from the next
    // verse spoken.
    return _tts.setLocaleWithVoice(locale, _settings.ttsVoiceName());
}

qint64 PassageReadAloud::totalMs() const {
    // Gives 0 when nothing is read aloud, which `syncTick` takes as nothing to show.
    const auto passage = _host.passageReadAloud();
    return passage ? _host.scriptureTtsTimeline(*passage).duration.count() : 0;
}

QCoro::Task<> PassageReadAloud::playVerse(int index, std::optional<VerseWindow> preview) {
    const auto read = _host.passageReadAloud();
    if (!read) {
        co_return;
    }
    const ScripturePassage& passage = *read;
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(passage);
    const QString locale = _host.scriptureTtsLocale(passage);
    if (!_tts.hasVoiceForLocale(locale)) {
        co_return;
    }
    // Without a verse left that has words, the reading is over rather than silent for good.
    const auto verse = nextSpokenVerse(timeline, index, preview);
    if (!verse) {
        if (preview) {
            finishPreview(*preview);
        } else {
            stopTicker(true);
            _host.readingEnded(ReadingEnd::nothingLeft);
        }
        co_return;
    }
    const VerseWindow& window = verse->window;
    // Each reading takes the next number. If call 7 is still choosing its voice when call 8
    // begins, call 7 finds 8 here afterwards and leaves without speaking.
    const quint64 reading = ++_readings;
    _playhead.setTtsVerseIndex(window.index);
    _playhead.setPreviewWindow(preview);
    // Focus is claimed before the first await; `gaveWay` then finds out whether another player
    // took it meanwhile.
    _host.claimPlaybackFocus();
    // The watch begins before the voice is chosen, so a choice that hangs counts against the time
    // limit too.
    _startWatchdog.begin([this] { launch(abortFailedStart()); });
    co_await guarded(this, chooseVoice(locale));
    // A verse asked for later, of this passage too, is the one read.
    if (reading != _readings || !_host.isReadingAloud(passage) ||
        gaveWay(milliseconds(window.startMs), timeline.duration)) {
        co_return;
    }
    // Ticker and playhead are set before the utterance is requested, because `syncTick` does
    // nothing unless the playhead is playing.
    _ticker.start(window.startMs);
    _playhead.showAt(PlayerState::playing, milliseconds(window.startMs), timeline.duration);
    emit changed();
    const bool accepted =
        co_await guarded(this, _tts.speak(verse->text, {.normalizeReferences = true}));
    // A refusal that arrives after the host has moved on is dropped, since the ticker and the
    // watch may by then serve another reading.
    if (!accepted && _host.isReadingAloud(passage)) {
        _startWatchdog.clear();
        stopTicker(true);
        _host.readingEnded(ReadingEnd::refused);
    }
}

QCoro::Task<> PassageReadAloud::positionAt(qint64 ms, bool play,
                                           std::optional<VerseWindow> preview) {
    const auto read = _host.passageReadAloud();
    if (!read) {
        co_return;
    }
    const ScripturePassage& passage = *read;
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(passage);
    // The time is resolved to a whole verse, as speech begins at a verse's start; if there is
    // none, the current reading is left untouched.
    const auto window = spokenVerseWindowAt(timeline, ms, preview);
    if (!window) {
        co_return;
    }
    _playhead.setPreviewWindow(preview);
    _playhead.setTtsVerseIndex(window->index);
    if (_tts.isActive()) {
        // Set before the stop, whose notice would otherwise make `handleSpeechState` go on to the
        // following verse.
        _expectStop = true;
        co_await guarded(this, _tts.stop());
        if (!_host.isReadingAloud(passage)) {
            co_return;
        }
    }
    stopTicker(false);
    // A stretch that begins inside a verse shows its own start.
    const qint64 shownStart =
        preview ? std::max(window->startMs, preview->startMs) : window->startMs;
    // For a verse at 10000 ms and a stretch from 12000, the playhead shows 12000 while the
    // ticker's base is 10000, where the spoken verse begins.
    _ticker.setBaseMs(window->startMs);
    _playhead.showAt(play ? PlayerState::playing : PlayerState::paused, milliseconds(shownStart),
                     timeline.duration);
    emit changed();
    if (play) {
        co_await playVerse(window->index, preview);
    }
}

QCoro::Task<> PassageReadAloud::togglePlayPause() {
    const auto read = _host.passageReadAloud();
    if (!read) {
        co_return;
    }
    const ScripturePassage& passage = *read;
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(passage);
    if (timeline.markers.isEmpty()) {
        co_return;
    }
    const Playhead& at = _playhead.at();
    if (at.isPlaying()) {
        co_await guarded(this, _tts.pause());
        if (_host.isReadingAloud(passage)) {
            pauseTicker();
            _playhead.setState(PlayerState::paused);
        }
        co_return;
    }
    // With 5 markers an index of 7 becomes 4. The empty check above matters here: `std::clamp` is
    // undefined when its upper bound is below the lower one.
    const int verse = std::clamp(at.ttsVerseIndex, 0, int(timeline.markers.size()) - 1);
    if (at.state == PlayerState::paused) {
        const QString text = ScripturePassage::stripVerseLabel(timeline.markers[verse].text);
        // A paused utterance is taken up again only if it still holds this verse's text; otherwise
        // the verse is spoken anew below.
        if (_tts.isPaused() && _tts.currentText() == text) {
            if (text.isEmpty()) {
                co_return;
            }
            const QString locale = _host.scriptureTtsLocale(passage);
            // An utterance that can simply go on needs no voice chosen; otherwise a voice must
            // exist and be set before `resume` gets the text.
            const bool resumes = _tts.canResumePausedUtterance(text);
            if (!resumes && !_tts.hasVoiceForLocale(locale)) {
                co_return;
            }
            _host.claimPlaybackFocus();
            _startWatchdog.begin([this] { launch(abortFailedStart()); });
            if (!resumes) {
                co_await guarded(this, chooseVoice(locale));
                if (!_host.isReadingAloud(passage) || gaveWay(at.position, timeline.duration)) {
                    co_return;
                }
            }
            // Counts on from the shown position, not from the verse's start.
            _ticker.start(at.position.count());
            _playhead.showAt(PlayerState::playing, at.position, timeline.duration);
            emit changed();
            co_await guarded(this, _tts.resume(text));
            co_return;
        }
    }
    _playhead.setPreviewWindow(std::nullopt);
    // With no utterance to take up, the verse is spoken from its beginning, even if the playhead
    // stood in the middle of it.
    if (at.position > 0ms || at.ttsVerseIndex > 0) {
        co_await playVerse(verse);
    } else {
        _playhead.setTtsVerseIndex(0);
        _playhead.showAt(at.state, 0ms, at.duration);
        co_await playVerse(0);
    }
}

// With `toStart` the playhead returns to zero and focus is released; without it the position stays
// and focus is not given up here.
QCoro::Task<> PassageReadAloud::stop(bool toStart) {
    const auto passage = _host.passageReadAloud();
    clearStartWatchdog();
    if (Playhead::isLoaded(_playhead.at().state)) {
        _expectStop = true;
        co_await guarded(this, _tts.stop());
        if (!passage || !_host.isReadingAloud(*passage)) {
            co_return;
        }
    }
    stopTicker(toStart);
    if (!toStart) {
        _playhead.setState(PlayerState::stopped);
        co_return;
    }
    _playhead.showAt(PlayerState::stopped, 0ms, 0ms);
    emit changed();
    _host.releasePlaybackFocusIfOwned();
}

QCoro::Task<> PassageReadAloud::abortFailedStart() {
    TtsStartWatchdog& watchdog = _startWatchdog;
    // By the time this runs the speech may have started or the watch may have ended, and then
    // there is nothing to abort.
    if (!watchdog.armed() || _tts.nativeStarted()) {
        watchdog.clear();
        co_return;
    }
    watchdog.clear();
    stopTicker(true);
    // Taken before the host forgets its place, to be compared with what it reads after the stop. A
    // host that reads nothing by then is still told of the abandoned start.
    const auto passage = _host.passageReadAloud();
    _host.forgetReadingPlace();
    if (_tts.isActive()) {
        _expectStop = true;
        co_await guarded(this, _tts.stop());
    }
    // A host that has moved on to another passage meanwhile keeps it.
    if (passage && _host.passageReadAloud() && !_host.isReadingAloud(*passage)) {
        co_return;
    }
    _host.readingEnded(ReadingEnd::abandoned);
}

void PassageReadAloud::finishPreview(VerseWindow finished) {
    _playhead.setPreviewWindow(std::nullopt);
    stopTicker(false);
    _playhead.setState(PlayerState::paused);
    const auto passage = _host.passageReadAloud();
    const auto selected = passage ? _host.scriptureSelectionWindow(*passage) : std::nullopt;
    // Only a stretch that is still the picked one goes back to its start, paused; otherwise the
    // playhead stays where it is.
    if (selected && selected->startMs == finished.startMs && selected->endMs == finished.endMs) {
        launch(positionAt(selected->startMs, false, std::nullopt));
    }
}

void PassageReadAloud::syncTick() {
    if (!_host.readsAloud() || !_playhead.at().isPlaying()) {
        return;
    }
    // Asked for on each tick, because the estimate depends on the speech rate; `changed` follows
    // only when the length differs, not for mere movement.
    const qint64 total = totalMs();
    if (total <= 0) {
        return;
    }
    const bool lengthChanged = _playhead.at().duration.count() != total;
    _playhead.showAt(PlayerState::playing,
                     milliseconds(_ticker.estimateMs(total, _playhead.at().previewWindow)),
                     milliseconds(total));
    if (lengthChanged) {
        emit changed();
    }
}

// True when focus was lost, in which case the playhead has been put in place as paused. Because of
// that effect, callers test it last, after making sure that the passage is still theirs.
bool PassageReadAloud::gaveWay(milliseconds position, milliseconds total) {
    if (_host.ownsPlaybackFocus()) {
        return false;
    }
    _startWatchdog.clear();
    _ticker.setBaseMs(position.count());
    _playhead.showAt(PlayerState::paused, position, total);
    emit changed();
    return true;
}

void PassageReadAloud::pauseTicker() {
    const Playhead& at = _playhead.at();
    // Only the position is settled here; the callers set the paused state afterwards.
    _playhead.showAt(at.state, milliseconds(_ticker.pause(totalMs())), at.duration);
}

void PassageReadAloud::stopTicker(bool resetBase) {
    _ticker.stop(resetBase);
}

void PassageReadAloud::leave() {
    // Ends the watch and the ticker only; speech and playhead are left as they are.
    _startWatchdog.clear();
    _ticker.stop(true);
}

void PassageReadAloud::handleSpeechState() {
    switch (readScriptureTtsNotice(_tts, _expectStop, &_startWatchdog)) {
    case ScriptureTtsNotice::none:
        return;
    case ScriptureTtsNotice::paused:
        pauseTicker();
        _playhead.setState(PlayerState::paused);
        _host.releasePlaybackFocusIfOwned();
        return;
    case ScriptureTtsNotice::stopped:
        break;
    }
    const auto passage = _host.passageReadAloud();
    // A stop while the playhead is not playing does not mark the end of a verse, so nothing
    // follows it.
    if (!passage || !_playhead.at().isPlaying()) {
        return;
    }
    // The verse has been spoken to its end.
    stopTicker(false);
    const ScriptureTtsTimeline timeline = _host.scriptureTtsTimeline(*passage);
    const QList<qint64> offsets = verseMarkerOffsets(timeline.markers);
    const int spoken = _playhead.at().ttsVerseIndex;
    if (const auto window = verseWindowForIndex(offsets, spoken, timeline.duration.count())) {
        // The ticker only estimates, so the playhead is put exactly at the verse's end before the
        // next one begins.
        _playhead.showAt(PlayerState::playing, milliseconds(window->endMs), timeline.duration);
    }
    // A stretch of several verses is read to its end, which the next verse looked for shows.
    const int next = spoken + 1;
    // With 5 verses, after index 3 the next is 4 and is read; after index 4 it would be 5, so the
    // stretch or the whole reading ends.
    if (next < offsets.size()) {
        launch(playVerse(next, _playhead.at().previewWindow));
    } else if (const auto preview = _playhead.at().previewWindow) {
        finishPreview(*preview);
    } else {
        stopTicker(true);
        _host.readingEnded(ReadingEnd::finished);
    }
}

} // namespace orvel
