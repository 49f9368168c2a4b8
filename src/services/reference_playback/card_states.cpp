/*
 * Keeps each card's playback state under a project scope and a card key, and lays the active
 * card's live fields over it on reading. Saving the active card goes through that same view, so
 * what is stored is what the card showed. Callers that name no scope get the active project's at
 * the moment of the call.
 */
#include "services/reference_playback/card_states.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/scope_key.h"
#include "services/reference_playback/active_card.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Only the playhead fields go back to the start; others, such as `isExpanded`, survive the reset.
PreservedPlaybackState resetState(PreservedPlaybackState state) {
    state.playerState = PlayerState::stopped;
    state.position = 0ms;
    state.duration = 0ms;
    state.currentSegment = 0;
    state.scriptureTtsVerseIndex = 0;
    return state;
}

} // namespace

CardStates::CardStates(OrvelAppState& state, const ActiveCard& card, QObject* parent)
    : QObject(parent), _state(state), _card(card) {}

QString CardStates::scopeKey() const {
    return scopeKeyForProject(_state.projects().activeProjectId());
}

PreservedPlaybackState CardStates::savedStateFor(const QString& key,
                                                 const std::optional<QString>& scope) const {
    return _states.value(scope.value_or(scopeKey()), key);
}

void CardStates::setSavedState(const QString& key, const PreservedPlaybackState& state,
                               const std::optional<QString>& scope) {
    _states.insert(scope.value_or(scopeKey()), key, state);
    emit savedStateChanged(key);
}

PreservedPlaybackState CardStates::viewStateFor(const QString& key,
                                                const std::optional<QString>& scope) const {
    const PreservedPlaybackState saved = savedStateFor(key, scope);
    // With no active card the key is empty as an optional and equals no card's key, so the saved
    // state is returned as it is.
    return _card.key() == key ? _card.at().over(saved) : saved;
}

void CardStates::saveActive(SavePlaybackOptions options) {
    const auto key = _card.key();
    if (!key) {
        return;
    }
    PreservedPlaybackState state = viewStateFor(*key, options.scope);
    if (options.resetPosition) {
        state = resetState(state);
    } else if (options.pauseIfActive) {
        state = state.pausedSnapshot();
    }
    setSavedState(*key, state, options.scope);
}

void CardStates::setExpanded(const QString& key, bool expanded) {
    // Starts from the view state, so expanding the active card also stores its live playhead
    // rather than writing back an older one.
    PreservedPlaybackState state = viewStateFor(key);
    state.isExpanded = expanded;
    setSavedState(key, state);
    emit changed();
}

void CardStates::clearScope(const QString& scope) {
    _states.removeScope(scope);
    emit changed();
}

} // namespace orvel
