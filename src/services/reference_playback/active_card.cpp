/*
 * Keeps the active card's identity, either a step key or a scripture passage, together with its
 * playhead, and signals what changed. Activating one kind clears the other, so `key` has one
 * answer. Changes of state or place end in `updateHighlightedVerse`, which derives the verse from
 * the playhead and signals only when the index differs.
 */
#include "services/reference_playback/active_card.h"

#include "models/references/reference_audio.h"

namespace orvel {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

std::optional<QString> ActiveCard::key() const {
    if (!_stepKey.isEmpty()) {
        return _stepKey;
    }
    if (_isScripture && _passage) {
        return scripturePassageKey(*_passage);
    }
    return std::nullopt;
}

bool ActiveCard::isPassage(const ScripturePassage& passage) const {
    return _isScripture && _passage && *_passage == passage;
}

bool ActiveCard::isStep(const QString& key) const {
    return _stepKey == key && !_isScripture;
}

bool ActiveCard::readsScriptureAloud() const {
    return _isScripture && _passage && _scriptureUsesTts;
}

// The identity, state, segment and verse index are set before `setPosition`, because its signal
// carries the new key and listeners may read the rest at once.
void ActiveCard::activateScripture(const ScripturePassage& passage,
                                   const PreservedPlaybackState& saved, bool usesTts,
                                   milliseconds total) {
    _stepKey.clear();
    _isScripture = true;
    _passage = passage;
    _scriptureUsesTts = usesTts;
    _playhead.state = saved.playerState;
    _playhead.segment = saved.currentSegment;
    _playhead.ttsVerseIndex = saved.scriptureTtsVerseIndex;
    // A saved duration of zero gives way to `total`: with 0 ms saved and a total of 90000 ms, the
    // card shows 90000 ms.
    setPosition(saved.position, saved.duration > 0ms ? saved.duration : total);
    // Needed although `setPosition` does this too: it returns early when the new card has the same
    // position and duration as the last one.
    updateHighlightedVerse();
    emit activeCardChanged(scripturePassageKey(passage));
    emit changed();
}

void ActiveCard::activateStep(const QString& key, const PreservedPlaybackState& saved) {
    _isScripture = false;
    _passage.reset();
    _stepKey = key;
    _playhead.state = saved.playerState;
    _playhead.segment = 0;
    _playhead.ttsVerseIndex = 0;
    setPosition(saved.position, saved.duration);
    updateHighlightedVerse();
    emit activeCardChanged(key);
    emit changed();
}

void ActiveCard::clear() {
    // Read before the fields are cleared, since `key` gives none afterwards. Clearing twice
    // therefore emits `activeCardChanged` only once.
    const bool hadCard = key().has_value();
    _stepKey.clear();
    _isScripture = false;
    _passage.reset();
    _playhead.state = PlayerState::stopped;
    _playhead.position = 0ms;
    _playhead.duration = 0ms;
    _playhead.segment = 0;
    _playhead.ttsVerseIndex = 0;
    updateHighlightedVerse();
    if (hadCard) {
        emit activeCardChanged(QString());
    }
    emit changed();
}

void ActiveCard::setState(PlayerState state) {
    if (_playhead.state != state) {
        _playhead.state = state;
        updateHighlightedVerse();
        emit changed();
    }
}

void ActiveCard::setPosition(milliseconds position, milliseconds duration) {
    if (_playhead.position == position && _playhead.duration == duration) {
        return;
    }
    _playhead.position = position;
    _playhead.duration = duration;
    // With no active card the place is still stored, but there is no key to announce it under.
    if (const auto current = key()) {
        emit positionChanged(*current, _playhead.position, _playhead.duration);
    }
    updateHighlightedVerse();
}

void ActiveCard::showAt(PlayerState state, milliseconds position, milliseconds duration) {
    // Set first and without `changed`, so that whoever hears `positionChanged` already finds the
    // new state.
    _playhead.state = state;
    setPosition(position, duration);
    updateHighlightedVerse();
}

void ActiveCard::updateHighlightedVerse() {
    // Stays -1 for a step, for no card, or when the state does not count as loaded. Read aloud,
    // the verse is the stored index; played, it follows from the position in milliseconds among
    // the passage's markers.
    int verse = -1;
    if (_isScripture && _passage && isLoaded(_playhead.state)) {
        verse = _scriptureUsesTts
                    ? _playhead.ttsVerseIndex
                    : activeVerseMarkerIndex(_passage->verseMarkers, _playhead.position.count());
    }
    if (verse != _highlightedVerse) {
        _highlightedVerse = verse;
        emit highlightedVerseChanged(key().value_or(QString()), verse);
    }
}

} // namespace orvel
