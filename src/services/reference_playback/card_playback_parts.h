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

/// The parts as a card kind holds them.
class CardKindPlayback {
protected:
    explicit CardKindPlayback(const CardPlaybackParts& parts)
        : _services(parts.services),
          _card(parts.card),
          _engine(parts.engine),
          _modes(parts.modes),
          _focus(parts.focus),
          _states(parts.states) {}
    ~CardKindPlayback() = default;

    const UnderstandPlaybackServices& _services;
    ActiveCard& _card;
    SharedEngine& _engine;
    const PlaybackModeChoice& _modes;
    PlaybackFocus& _focus;
    CardStates& _states;
};

} // namespace orvel
