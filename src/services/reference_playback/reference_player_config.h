#pragma once

#include "models/references/reference_audio.h"
#include "services/reference_playback/playback_core_services.h"

#include <functional>
#include <optional>

namespace orvel {

class PlaybackAudioEngine;
class SavedReferenceStates;

/// What a reference player is given once, by whoever makes players.
struct ReferencePlayerServices {
    PlaybackCoreServices core;
    /// Shared by all players of the application.
    SavedReferenceStates& savedStates;
    /// The folder that installed content lives in, asked afresh at each use; none when unknown.
    /// Content audio plays only from there or from the web.
    std::function<std::optional<QString>()> resourceRoot;
};

/// What the host screen says about the one reference a player plays. A new configuration replaces
/// the old one as a whole.
struct ReferencePlayerConfig {
    ReferenceAudio reference;
    /// The saved states to use; none or empty for the player's own.
    std::optional<QString> savedStateNamespace;
    /// The stage tab that shows the player.
    int hostTabIndex = 0;
    /// An engine shared by the host, which outlives the player; without one the player makes and
    /// owns its own.
    PlaybackAudioEngine* engine = nullptr;
    /// The immersive copy of a card: always expanded, writes no saved state of its own and keeps
    /// playback when it goes away.
    bool focused = false;
};

} // namespace orvel
