#pragma once

#include "l10n/app_localizations.h"
#include "views/audio_cards/transport_buttons.h"

namespace orvel {

/// Makes `button` an orange pause button while playing, and a green play button otherwise.
inline void showPlayOrPause(TransportButton& button, bool isPlaying, const AppLocalizations& l10n) {
    button.setIcon(isPlaying ? Icon::PauseRounded : Icon::PlayArrowRounded);
    button.setColor(isPlaying ? colors::playingAccent : colors::scriptureAccent);
    button.setTooltip(isPlaying ? l10n.pauseTooltip() : l10n.playTooltip());
}

} // namespace orvel
