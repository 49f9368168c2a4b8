#pragma once

namespace orvel {

class ActiveCard;
class CardStates;
class PlaybackFocus;
class PlaybackModeChoice;
class SharedEngine;
struct UnderstandPlaybackServices;

/// What every card kind of the study tab plays through: the active card, the one engine, the
/// choice of mode, the tab's hold on playback and the cards' saved states.
struct CardPlaybackParts {
    const UnderstandPlaybackServices& services;
    ActiveCard& card;
    SharedEngine& engine;
    const PlaybackModeChoice& modes;
    PlaybackFocus& focus;
    CardStates& states;
};

} // namespace orvel
