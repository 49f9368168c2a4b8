/*
 * Drives one player for the take on screen and decides, from the selected range and the scoped
 * verse, what a tap on play, on a marker or on the track does. A range is handed to the player as
 * a stretch, while a scoped verse is watched here: onPosition pauses it at the end of its window.
 * The two exclude each other, so selecting a range drops the scoped verse, and scoping a verse
 * first clears the range. The selection is shared with its other users, and its rangeChanged
 * signal brings their changes back here.
 */
#include "services/refine/refine_player.h"

#include "models/recording/waveform_geometry.h"
#include "models/references/playback_speed.h"
#include "models/takes/translation_recording.h"
#include "services/refine/refine_selection.h"
#include "utils/literals.h"

namespace orvel {

namespace {

using std::chrono::milliseconds;

QString ownerIdFor(const QString& takeId) {
    return "refine:translation:"_L1 + (takeId.isEmpty() ? u"none"_s : takeId);
}

} // namespace

RefinePlayer::RefinePlayer(PlaybackServices& services, RefineSelection& selection)
    : _selection(selection), _player(services, {.ownerId = ownerIdFor({})}) {
    connect(&_player, &TakePlayer::changed, this, &RefinePlayer::changed);
    connect(&_player, &TakePlayer::positionChanged, this, &RefinePlayer::onPosition);
    connect(&_player, &TakePlayer::completed, this, [this] { setScopedVerse(std::nullopt); });
    connect(&_player, &TakePlayer::failed, this, [this](TakeAudioOpenFailure failure) {
        setScopedVerse(std::nullopt);
        emit failed(failure);
    });
    connect(&selection, &RefineSelection::rangeChanged, this, &RefinePlayer::onRangeChanged);
}

RefinePlayer::~RefinePlayer() = default;

void RefinePlayer::setTake(const TranslationRecording& take) {
    // The same take with a new file counts as other audio too. The markers are sorted and the
    // duration is raised to zero before comparing, to match the form the player holds; otherwise
    // an unchanged take would emit changed on each call.
    const bool isOtherAudio = take.id != _takeId || take.filePath != _player.path();
    if (!isOtherAudio && sortTranslationVerseMarkersByPosition(take.verseMarkers) == markers() &&
        std::max<qint64>(take.durationMs, 0) == _player.storedDurationMs()) {
        return;
    }
    _takeId = take.id;
    _player.setStoredDurationMs(take.durationMs);
    const bool offsetsChanged = _player.setMarkers(take.verseMarkers);
    if (isOtherAudio) {
        reset(take);
    } else if (offsetsChanged) {
        // What was chosen by its marker's index may now be another verse.
        _scopedVerse.reset();
        // Only a range chosen by verses depends on marker indexes. A dragged range is plain times
        // and stays.
        if (_selection.verses()) {
            clearRange();
        }
    }
    emit changed();
}

void RefinePlayer::reset(const TranslationRecording& take) {
    _player.load(take.filePath, take.durationMs);
    _player.resetSpeed();
    _player.setOwnerId(ownerIdFor(_takeId));
    // Reset directly, because setTake emits changed once for the whole switch.
    _scopedVerse.reset();
    _selection.clear();
}

std::optional<int> RefinePlayer::currentMarker() const {
    if (offsets().isEmpty()) {
        return std::nullopt;
    }
    // A playhead in the lead-in, before the first marker, counts as being at marker 0.
    return _scopedVerse ? _scopedVerse->window.index
                        : markerIndexAt(offsets(), positionMs()).value_or(0);
}

std::optional<int> RefinePlayer::scopedVerse() const {
    return _scopedVerse ? std::optional(_scopedVerse->window.index) : std::nullopt;
}

void RefinePlayer::togglePlay() {
    const qint64 position = positionMs();
    const milliseconds duration(durationMs());
    if (isPlaying()) {
        pause();
    } else if (const auto range = _selection.range(); range && range->lengthMs() > 0) {
        // Goes on only if this very range was paused strictly inside: 2000–5000 paused at 3000
        // resumes there, but at 5000, or after a seek outside, it starts again at 2000.
        const bool goesOn =
            _player.pausedStretch() == TakePlayer::Stretch{range->startMs, range->endMs} &&
            isPaused() && range->startMs < position && position < range->endMs;
        playWatched(*range, goesOn ? position : range->startMs);
    } else if (!isPaused() || isAtOrNearAudioEnd(milliseconds(position), duration)) {
        // From a stop, or a pause at the end, the whole take plays, so a verse scoped earlier must
        // not cut it short.
        setScopedVerse(std::nullopt);
        _player.play(replaySafeStartPosition(milliseconds(position), duration).count());
    } else {
        resume();
    }
}

void RefinePlayer::pause() {
    _player.pause();
}

void RefinePlayer::playRange(TakeRange range) {
    playWatched(range, range.startMs);
}

void RefinePlayer::playWatched(TakeRange range, qint64 fromMs) {
    // The end of an earlier verse would pause the range at once.
    setScopedVerse(std::nullopt);
    _player.playStretch({range.startMs, range.endMs}, fromMs);
}

void RefinePlayer::cycleSpeed() {
    _player.cycleSpeed();
}

void RefinePlayer::seekTo(qint64 positionMs) {
    clearRange();
    movePlayhead(positionMs);
}

void RefinePlayer::seekRelative(int seconds) {
    movePlayhead(positionMs() + seconds * qint64{1000});
}

void RefinePlayer::movePlayhead(qint64 positionMs) {
    setScopedVerse(std::nullopt);
    // A comment from elsewhere, or one on a take since made shorter, may name a time outside the
    // take; the playhead would then show a time that the engine is not at.
    _player.seek(_player.withinRecording(positionMs));
}

void RefinePlayer::seekToAdjacentVerse(int direction) {
    // clearRange ends the stretch only when a range is selected. One started by playRange may have
    // no selection behind it, and would otherwise still bound the playback after the jump.
    _player.endStretch();
    clearRange();
    setScopedVerse(std::nullopt);
    const auto window =
        adjacentVerseWindowAtOffsets(offsets(), positionMs(), durationMs(), direction);
    if (window && isPlaying()) {
        _player.play(window->startMs);
    } else if (window) {
        _player.cue(window->startMs);
    }
}

void RefinePlayer::navigateToVerseMarker(int index) {
    if (const auto verses = _selection.verses();
        verses && verses->first <= index && index <= verses->last) {
        clearRange();
        return;
    }
    // Without a window the verse has nothing to play, and the tap leaves range and playback as
    // they are.
    const auto window = verseWindowForIndex(offsets(), index, durationMs());
    if (!window) {
        return;
    }
    clearRange();
    // Tapping one marker again and again plays its verse, pauses it and goes on from the same
    // position. Once the verse has reached its end, or another one is tapped, it starts from the
    // window's start.
    const bool isScoped = _scopedVerse && _scopedVerse->window.index == index;
    if (isScoped && isPlaying()) {
        pause();
    } else if (isScoped && !_scopedVerse->reachedEnd) {
        _player.play(positionMs());
    } else {
        setScopedVerse(ScopedVerse{*window});
        _player.play(window->startMs);
    }
}

void RefinePlayer::clearRange() {
    if (_selection.range()) {
        _player.endStretch();
        _selection.clearRange();
    }
}

void RefinePlayer::tapTrack(double x, double zoom) {
    const qint64 tappedMs = waveformMsFromX(durationMs(), x, zoom);
    // The range wins over a marker inside it, and a marker wins over a plain seek. Both ends of
    // the range count as inside.
    if (const auto range = _selection.range();
        range && range->startMs <= tappedMs && tappedMs <= range->endMs) {
        clearRange();
    } else if (const auto marker = markerNearTap(offsets(), durationMs(), x, zoom)) {
        navigateToVerseMarker(*marker);
    } else {
        seekTo(tappedMs);
    }
}

void RefinePlayer::holdTrack(qint64 positionMs) {
    // The anchor comes from the current selection, so it is gone as soon as the range is cleared
    // or dragged anew.
    const auto anchor = _selection.verses().value_or(VerseRange()).anchor;
    if (const auto held = selectionForHold(offsets(), durationMs(), positionMs, anchor)) {
        _selection.select(*held);
    }
}

void RefinePlayer::resume() {
    // A verse that has played out is let go, so that playback runs on into the next one and
    // currentMarker follows the playhead again. A verse paused midway stays scoped and still stops
    // at its end.
    if (_scopedVerse && _scopedVerse->reachedEnd) {
        setScopedVerse(std::nullopt);
    }
    _player.resume();
}

void RefinePlayer::setScopedVerse(const std::optional<ScopedVerse>& verse) {
    // Setting a verse always emits, even the same one again; clearing emits only if there was one
    // to clear.
    if (std::exchange(_scopedVerse, verse) || verse) {
        emit changed();
    }
}

void RefinePlayer::onPosition() {
    if (_scopedVerse && !_scopedVerse->reachedEnd && isPlaying() &&
        positionMs() >= _scopedVerse->window.endMs) {
        // Marked before pausing, so that whatever the pause sets off already finds the verse
        // finished. The mark also keeps later positions from pausing it again.
        _scopedVerse->reachedEnd = true;
        pause();
    }
    emit positionChanged();
}

void RefinePlayer::onRangeChanged() {
    // Without this, clearing a range and selecting the same one again would let togglePlay go on
    // from the old pause instead of the range's start.
    _player.forgetPausedStretch();
    if (_selection.range()) {
        setScopedVerse(std::nullopt);
    }
}

} // namespace orvel
