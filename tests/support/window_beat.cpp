/*
 * A 5 ms timer restarts a stopwatch at every timeout and keeps the longest gap it read.
 */
#include "support/window_beat.h"

#include <algorithm>
#include <chrono>

namespace orvel::test {

using namespace std::chrono_literals;

WindowBeat::WindowBeat() {
    QObject::connect(&_beat, &QTimer::timeout,
                     [this] { _longestPause = std::max(_longestPause, _sinceBeat.restart()); });
    _took.start();
    _sinceBeat.start();
    _beat.start(5ms);
}

void WindowBeat::stop() {
    if (!_beat.isActive()) {
        return;
    }
    _longestPause = std::max(_longestPause, _sinceBeat.elapsed());
    // Read while the timer is still active: elapsed() returns this value afterwards.
    _tookInAll = _took.elapsed();
    _beat.stop();
}

} // namespace orvel::test
