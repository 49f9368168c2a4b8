/*
 * Lays what the playhead, the inline reading and the speech service report now over a reference's
 * kept state, and puts kept states back onto the playhead. The config is held by reference, so its
 * namespace is looked up afresh on each use, and leave has to run while the config still describes
 * the reference being left. A missing or empty namespace name selects the player's own map, any
 * other name the shared store.
 */
#include "services/reference_playback/reference_states.h"

#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/reference_player_config.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/reference_source_rule.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/speech/tts_service.h"

namespace orvel {
namespace {

/// Without a name of its own, a player keeps its states to itself.
bool isPrivate(const std::optional<QString>& name) {
    return !name || name->isEmpty();
}

} // namespace

ReferenceStates::ReferenceStates(const ReferencePlayerConfig& config, SavedReferenceStates& shared,
                                 ReferencePlayhead& playhead, const InlineReading& reading,
                                 const TtsService& tts)
    : _config(config), _shared(shared), _playhead(playhead), _reading(reading), _tts(tts) {}

PreservedPlaybackStates& ReferenceStates::in(const std::optional<QString>& name) {
    if (isPrivate(name)) {
        return _own;
    }
    return _shared.forNamespace(*name);
}

bool ReferenceStates::isReadingInline(const ReferenceAudio& reference) const {
    return _reading.isLive(reference.key(), ReferenceSourceRule::inlineTtsTextFor(reference));
}

// Checks contains before reading, so a reference that was never kept is told apart from one kept
// with default values; a namespace the shared store does not know counts as nothing kept.
std::optional<PreservedPlaybackState> ReferenceStates::find(const QString& key) const {
    const std::optional<QString>& name = _config.savedStateNamespace;
    const PreservedPlaybackStates* states = isPrivate(name) ? &_own : _shared.findNamespace(*name);
    if (!states || !states->contains(key)) {
        return std::nullopt;
    }
    return states->value(key);
}

void ReferenceStates::write(const QString& key, const PreservedPlaybackState& state) {
    if (!_config.focused) {
        in(_config.savedStateNamespace).insert(key, state);
    }
}

PreservedPlaybackState ReferenceStates::live(const ReferenceAudio& reference) {
    PreservedPlaybackState state = in(_config.savedStateNamespace).value(reference.key());
    state.isExpanded = _isExpanded;
    const bool readingInline = isReadingInline(reference);
    // A paused card that has a kept sentence but no live reading gets its kept state back without
    // the playhead over it. With ttsSentenceIndex 3 the reading can go on from there; with -1 the
    // playhead is laid over as usual.
    if (!readingInline && ReferenceSourceRule::usesInlineTts(reference) &&
        _playhead.state() == PlayerState::paused && state.ttsSentenceIndex >= 0) {
        state.playerState = PlayerState::paused;
        return state;
    }
    state = _playhead.at().over(state);
    // Applied after the playhead, so that the speech service decides between playing and paused
    // while a reading is live.
    if (readingInline) {
        state.playerState = _tts.isPlaying() ? PlayerState::playing : PlayerState::paused;
        state.ttsSentenceIndex = _reading.currentSentenceIndex();
        state.ttsResumeOffset = _tts.progressOffset();
    }
    return state;
}

void ReferenceStates::persist() {
    write(_config.reference.key(), live(_config.reference));
}

void ReferenceStates::saveReading(const QString& key, const PreservedPlaybackState& state) {
    PreservedPlaybackState saved = state;
    // The expansion always comes from this object; whatever the caller's state says of it is
    // overwritten.
    saved.isExpanded = _isExpanded;
    write(key, saved);
}

void ReferenceStates::restore(const ReferenceAudio& reference) {
    const PreservedPlaybackState saved = in(_config.savedStateNamespace).value(reference.key());
    _playhead.holdPosition(saved.position);
    _playhead.setDuration(saved.duration);
    // A focused player opens expanded whatever was kept.
    _isExpanded = saved.isExpanded || _config.focused;
    _playhead.setSegment(saved.currentSegment);
    _playhead.setTtsVerseIndex(saved.scriptureTtsVerseIndex);
    _playhead.holdState(saved.playerState);
}

void ReferenceStates::leave(const ReferencePlayerConfig& next) {
    const std::optional<QString>& name = _config.savedStateNamespace;
    PreservedPlaybackStates& states = in(name);
    const QString key = _config.reference.key();
    // Both the name and the key must match: the same key moving from namespace "a" to "b" is still
    // kept paused in "a".
    if (name == next.savedStateNamespace && key == next.reference.key()) {
        states.remove(key);
    } else {
        states.insert(key, live(_config.reference).pausedSnapshot());
    }
}

} // namespace orvel
