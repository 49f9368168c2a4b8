/*
 * Estimates a place as a base plus the time on a stopwatch; pause folds that time into the base,
 * so a later start from baseMs goes on from there.
 */
#include "services/reference_playback/scripture_tts_ticker.h"

#include <algorithm>

namespace orvel {

ScriptureTtsTicker::ScriptureTtsTicker(std::chrono::milliseconds interval,
                                       std::function<void()> onTick) {
    _timer.setInterval(interval);
    QObject::connect(&_timer, &QTimer::timeout, std::move(onTick));
}

void ScriptureTtsTicker::start(qint64 baseMs) {
    _baseMs = baseMs;
    _stopwatch.restart();
    _timer.start();
}

qint64 ScriptureTtsTicker::elapsedMs() const {
    return _stopwatch.isValid() ? _stopwatch.elapsed() : 0;
}

qint64 ScriptureTtsTicker::estimateMs(qint64 totalMs,
                                      const std::optional<VerseWindow>& window) const {
    // With base 4000, 1500 elapsed and a total of 5000, this gives 5000; a window ending at 4800
    // then gives 4800. A negative total counts as 0, keeping the clamp's bounds in order.
    const qint64 position =
        std::clamp<qint64>(_baseMs + elapsedMs(), 0, std::max<qint64>(totalMs, 0));
    return window ? std::clamp(position, window->startMs, window->endMs) : position;
}

qint64 ScriptureTtsTicker::pause(qint64 totalMs) {
    // Without a total the clamp would throw the base back to 0.
    if (totalMs >= 1) {
        _baseMs = std::clamp<qint64>(_baseMs + elapsedMs(), 0, totalMs);
    }
    _timer.stop();
    _stopwatch.invalidate();
    return _baseMs;
}

void ScriptureTtsTicker::stop(bool resetBase) {
    _timer.stop();
    _stopwatch.invalidate();
    if (resetBase) {
        _baseMs = 0;
    }
}

} // namespace orvel
