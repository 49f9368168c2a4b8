/*
 * Reduces the speech service's present state to one notice for the card, by checks whose order
 * matters: an announced stop first, then a start still awaited, then pause, speech and silence.
 */
#include "services/reference_playback/scripture_tts_notice.h"

#include "services/speech/tts_service.h"
#include "services/speech/tts_start_watchdog.h"

namespace orvel {

ScriptureTtsNotice readScriptureTtsNotice(const TtsService& tts, bool& expectingStop,
                                          TtsStartWatchdog* startWatchdog) {
    // Tested first, or this silence would fall through to stopped below.
    if (expectingStop && !tts.isActive()) {
        expectingStop = false;
        return ScriptureTtsNotice::none;
    }
    if (startWatchdog && startWatchdog->armed() && !startWatchdog->clearIfStarted()) {
        return ScriptureTtsNotice::none;
    }
    if (tts.isPaused()) {
        return ScriptureTtsNotice::paused;
    }
    if (tts.isPlaying()) {
        expectingStop = false;
        return ScriptureTtsNotice::none;
    }
    return ScriptureTtsNotice::stopped;
}

} // namespace orvel
