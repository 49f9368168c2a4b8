#pragma once

namespace orvel {

class ActiveCard;
class CardStates;
class PlaybackFocus;
class PlaybackModeChoice;
class SharedEngine;
struct UnderstandPlaybackServices;

/// What every card kind of the study tab plays through, as each kind holds it: the active card,
/// the one engine, the choice of mode, the tab's hold on playback and the cards' saved states.
class CardPlaybackParts {
public:
    CardPlaybackParts(const UnderstandPlaybackServices& services, ActiveCard& card,
                      SharedEngine& engine, const PlaybackModeChoice& modes, PlaybackFocus& focus,
                      CardStates& states)
        : _services(services),
          _card(card),
          _engine(engine),
          _modes(modes),
          _focus(focus),
          _states(states) {}

protected:
    const UnderstandPlaybackServices& _services;
    ActiveCard& _card;
    SharedEngine& _engine;
    const PlaybackModeChoice& _modes;
    PlaybackFocus& _focus;
    CardStates& _states;
};

} // namespace orvel
