#pragma once

namespace orvel {

class TtsService;
class TtsStartWatchdog;

/// What a change of the speech service means for a passage being read aloud verse by verse.
enum class ScriptureTtsNotice {
    /// Nothing for the card: a stop that the player caused itself, a start still awaited, or
    /// speech going on.
    none,
    paused,
    /// The service fell silent by itself: the verse has been spoken, if one was being spoken.
    stopped,
};

/// Reads the service's change for scripture read aloud. A stop announced by `expectingStop` is
/// the player's own, and a change before the start watchdog has seen the engine begin is none of
/// the card's; `expectingStop` is cleared once the stop has come or speech is under way, and the
/// watchdog once the engine has begun.
[[nodiscard]] ScriptureTtsNotice readScriptureTtsNotice(const TtsService& tts, bool& expectingStop,
                                                        TtsStartWatchdog* startWatchdog);

} // namespace orvel
