/*
 * Drives one audio player over the take and keeps the playhead, the active section and the
 * selection in step with it. User actions change this state directly, while a start runs through
 * playFrom(), which checks the file, claims playback and then waits for the player. Player reports
 * count only once the sound has started and until playing ends. The generation number tells a
 * waiting start that it has been overtaken, and endPlaying() is the common way out for pauses,
 * failures and completion.
 */
#include "services/section_text/section_playback.h"

#include "models/references/playback_speed.h"
#include "models/takes/translation_recording.h"
#include "models/term_marks/term_marks_by_verse.h"
#include "services/playback/playback_audio_engine.h"
#include "services/playback/playback_services.h"
#include "utils/async.h"

#include <algorithm>

namespace orvel {

using std::chrono::milliseconds;

SectionPlayback::SectionPlayback(PlaybackServices& services, const QString& ownerId,
                                 const TranslationRecording& take, const SectionTexts& texts)
    : _take(take),
      _texts(texts),
      _player(services.createEngine()),
      _owner(services.coordinator(), ownerId) {
    const AudioPlayer* player = _player.get();
    connect(player, &AudioPlayer::positionChanged, this, &SectionPlayback::onPlayerPosition);
    connect(player, &AudioPlayer::playerStateChanged, this, &SectionPlayback::onPlayerState);
    connect(player, &AudioPlayer::playerCompleted, this, &SectionPlayback::onCompleted);
    // Unlike the other reports, a failure also counts while a start is under way.
    connect(player, &AudioPlayer::playerFailed, this,
            [this] { fail(TakeAudioOpenFailure::playbackRefused); });
    connect(&_owner, &PlaybackOwner::playbackInterrupted, this, &SectionPlayback::pause);
    connect(&texts, &SectionTexts::remapped, this, &SectionPlayback::onRemapped);
    connect(&texts, &SectionTexts::imported, this, &SectionPlayback::onImported);
}

// Defined here because the header only declares PlaybackAudioEngine, and unique_ptr needs the
// complete type to delete it.
SectionPlayback::~SectionPlayback() = default;

bool SectionPlayback::canSkipNext() const {
    return _texts.count() > 0 && _activeIndex < _texts.count() - 1;
}

void SectionPlayback::togglePlay() {
    if (_isPlaying) {
        pause();
        return;
    }
    emit navigated();
    qint64 start = replaySafeStartPosition(milliseconds(_positionMs), _take.duration()).count();
    if (_selection) {
        // With a selection of 4000 to 9000, a playhead at 6000 plays on from there, while 2000 or
        // 9000 starts at 4000.
        const bool isInside = _positionMs > _selection->startMs && _positionMs < _selection->endMs;
        start = isInside ? _positionMs : _selection->startMs;
    }
    launch(playFrom(start));
}

void SectionPlayback::pause() {
    if (_isPlaying) {
        launch(_player->pause());
        // The state changes at once, without waiting for the player, whose own paused report is
        // then ignored by followsPlayer().
        endPlaying();
    }
}

void SectionPlayback::seekTo(qint64 positionMs) {
    _selection.reset();
    emit navigated();
    moveTo(std::max<qint64>(0, std::min(positionMs, _take.durationMs)));
    // Every start opens the file at the playhead, so a silent player need not follow it.
    if (_isPlaying) {
        launch(_player->seek(milliseconds(_positionMs)));
    }
}

void SectionPlayback::seekRelative(milliseconds distance) {
    seekTo(_positionMs + distance.count());
}

void SectionPlayback::seekToAdjacentVerse(int direction) {
    jumpToVerse(adjacentVerseWindowAtOffsets(_texts.markerOffsets(), _positionMs, _take.durationMs,
                                             direction));
}

void SectionPlayback::navigateToVerse(int index) {
    if (selectionHolds(index)) {
        clearSelection();
    } else {
        jumpToVerse(verseWindowForIndex(_texts.markerOffsets(), index, _take.durationMs));
    }
}

void SectionPlayback::activate(int index) {
    if (_texts.hasSection(index)) {
        emit navigated();
        // The index is given outright, so the active section may differ from the one under the
        // playhead. While sound is playing, the next position report that is followed brings the
        // two together again.
        moveTo(_positionMs, index);
        emit revealRequested(index);
    }
}

void SectionPlayback::selectVerse(int index) {
    if (const auto window = verseWindowForIndex(_texts.markerOffsets(), index, _take.durationMs)) {
        _selection = window;
        activate(index);
    }
}

void SectionPlayback::cueVerse(int index) {
    if (!_texts.hasSection(index)) {
        return;
    }
    pause();
    _selection = verseWindowForIndex(_texts.markerOffsets(), index, _take.durationMs);
    const qint64 start = _texts.markerOffsets().at(index);
    // Only a playhead at or past the end goes back. For a section of 5000 to 8000, 9000 becomes
    // 5000, while 2000 stays, and togglePlay() still starts at 5000.
    if (_positionMs >= (_selection ? _selection->endMs : start)) {
        moveTo(start, index);
    }
    activate(index);
}

void SectionPlayback::selectTimeRange(qint64 startMs, qint64 endMs) {
    if (const auto window = audioRangeWindow(startMs, endMs, _take.durationMs)) {
        _selection = window;
        emit navigated();
        emit changed();
    }
}

void SectionPlayback::clearSelection() {
    if (std::exchange(_selection, std::nullopt)) {
        emit changed();
    }
}

QCoro::Task<> SectionPlayback::playFrom(qint64 positionMs) {
    // The file is looked at on a worker, as a slow or hung disk would hold the window. A pause,
    // a failure or another start meanwhile makes this one go no further.
    const quint64 generation = ++_generation;
    const auto failure = co_await guarded(this, preflightTakeAudio(_take.filePath));
    if (generation != _generation) {
        co_return;
    }
    if (failure) {
        fail(*failure);
        co_return;
    }
    // Claimed only after the file check, so a take that cannot be opened does not take playback
    // over.
    _owner.claimPlayback();
    _isPlaying = _isStarting = true;
    moveTo(positionMs);
    try {
        co_await guarded(
            this, _player->play(AudioSource::file(_take.filePath), milliseconds(positionMs)));
        // A pause or a newer start may have come during the wait. Clearing the flag then would let
        // old player reports through while the newer start is still waiting.
        if (generation == _generation) {
            _isStarting = false;
        }
    } catch (const std::exception&) {
        // When playerFailed has already been handled, the generation has moved on, so the failure
        // is not announced twice.
        if (generation == _generation) {
            fail(TakeAudioOpenFailure::playbackRefused);
        }
    }
}

void SectionPlayback::jumpToVerse(const std::optional<VerseWindow>& window) {
    if (!window) {
        return;
    }
    _selection.reset();
    moveTo(window->startMs);
    if (_isPlaying) {
        // Starts anew instead of seeking, so reports from the old place are ignored until the
        // sound has started at the new one.
        launch(playFrom(window->startMs));
    }
    // The lead-in before the first marker counts as the first section.
    activate(std::max(0, window->index));
}

void SectionPlayback::moveTo(qint64 positionMs) {
    moveTo(positionMs, indexAt(positionMs));
}

void SectionPlayback::moveTo(qint64 positionMs, int index) {
    _positionMs = positionMs;
    _activeIndex = index;
    emit positionChanged();
    emit changed();
}

void SectionPlayback::finishSelection() {
    // Does nothing after a completion, where playing has already ended. The selection stays, so
    // the next play repeats it.
    pause();
    moveTo(_selection->startMs);
}

void SectionPlayback::endPlaying() {
    ++_generation;
    _isPlaying = _isStarting = false;
    _owner.releasePlaybackIfOwner();
    emit changed();
}

void SectionPlayback::fail(TakeAudioOpenFailure failure) {
    endPlaying();
    launch(_player->release());
    emit failed(failure);
}

bool SectionPlayback::selectionHolds(int index) const {
    if (!_selection || _selection->index == VerseWindow::noVerse) {
        return false;
    }
    // The end is exclusive. With sections at 0, 4000 and 9000, a selection of 0 to 4000 looks up
    // 3999 and ends in section 0, whereas 4000 would wrongly include section 1. A selection that
    // reaches the end of the take holds all the later sections.
    const int last =
        _selection->endMs < _take.durationMs ? indexAt(_selection->endMs - 1) : _texts.count() - 1;
    return index >= _selection->index && index <= last;
}

int SectionPlayback::indexAt(qint64 positionMs) const {
    return verseIndexForMs(_texts.markerOffsets(), positionMs);
}

void SectionPlayback::onPlayerPosition(milliseconds position) {
    // A seek that lands a millisecond early would show the section before.
    if (!followsPlayer() || position.count() == _positionMs - 1) {
        return;
    }
    // Tested before the section change, so that running past a selection does not announce the
    // next section. With an end of 8000, a report of 8040 pauses and returns to the start.
    if (_selection && position.count() >= _selection->endMs) {
        finishSelection();
    } else if (const int index = indexAt(position.count()); index != _activeIndex) {
        moveTo(position.count(), index);
        emit sectionReached(index);
    } else {
        _positionMs = position.count();
        emit positionChanged();
    }
}

void SectionPlayback::onPlayerState(PlayerState state) {
    if (followsPlayer() && (state == PlayerState::paused || state == PlayerState::stopped)) {
        endPlaying();
    }
}

void SectionPlayback::onCompleted() {
    if (!followsPlayer()) {
        return;
    }
    // Comes before finishSelection(), whose pause() would otherwise be sent to a player that has
    // already finished.
    endPlaying();
    if (_selection) {
        finishSelection();
    } else {
        moveTo(_take.durationMs, std::max(0, _texts.count() - 1));
    }
}

void SectionPlayback::onRemapped(const SectionTexts::Markers& former) {
    const bool hadSection = _activeIndex >= 0 && _activeIndex < former.size();
    const auto same = hadSection ? _texts.findSection(former.at(_activeIndex)) : std::nullopt;
    _selection.reset();
    emit navigated();
    moveTo(_positionMs, same.value_or(_texts.count() > 0 ? indexAt(_positionMs) : noSection));
}

void SectionPlayback::onImported() {
    _selection.reset();
    emit navigated();
    moveTo(_positionMs, std::min(std::max(0, _activeIndex), _texts.count() - 1));
}

} // namespace orvel
