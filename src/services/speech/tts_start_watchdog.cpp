#include "services/speech/tts_start_watchdog.h"

#include "services/speech/tts_service.h"

namespace orvel {

TtsStartWatchdog::TtsStartWatchdog(const TtsService& tts, std::chrono::milliseconds timeout)
    : _tts(tts) {
    _timer.setSingleShot(true);
    // A coarse timer may fire a few percent early, and so abandon a start that was on its way.
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(timeout);
    _timer.callOnTimeout([this] {
        // A copy, because the action may well clear the watchdog.
        if (const auto abort = _abort; abort && !clearIfStarted()) {
            abort();
        }
    });
}

void TtsStartWatchdog::begin(std::function<void()> abort) {
    _abort = std::move(abort);
    _timer.start();
}

bool TtsStartWatchdog::clearIfStarted() {
    if (!armed() || !_tts.nativeStarted()) {
        return false;
    }
    clear();
    return true;
}

void TtsStartWatchdog::clear() {
    _abort = nullptr;
    _timer.stop();
}

} // namespace orvel
