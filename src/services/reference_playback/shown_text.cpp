/*
 * Tells whether text shows: without possible audio it is true whatever the setting says, and
 * toggle flips the stored setting before emitting changed, so listeners read the new value.
 */
#include "services/reference_playback/shown_text.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"

namespace orvel {

ShownText::ShownText(OrvelAppState& state, QObject* parent) : QObject(parent), _state(state) {}

bool ShownText::shows(PlaybackTextContentType type, bool audioPossible) const {
    return !audioPossible || _state.settings().showPlaybackText(type);
}

void ShownText::toggle(PlaybackTextContentType type) {
    _state.settings().toggleShowPlaybackText(type);
    emit changed();
}

} // namespace orvel
