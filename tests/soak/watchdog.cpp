/*
 * A timer on the watched loop zeroes a counter that a second thread raises each second; at the
 * limit, that thread sends SIGABRT to the loop's own thread.
 */
#include "soak/watchdog.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

namespace orvel::test {

using namespace std::chrono_literals;

Watchdog::Watchdog(std::chrono::seconds limit) {
    QObject::connect(&_heartbeat, &QTimer::timeout, &_heartbeat, [this] { _silentSeconds = 0; });
    _heartbeat.start(250ms);
    _watcher = std::jthread([this, limit, watched = pthread_self()](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1s);
            // Equality signals once per silence, not every second after.
            if (++_silentSeconds == limit.count()) {
                std::cerr << "The window is frozen\n";
                pthread_kill(watched, SIGABRT);
            }
        }
    });
}

} // namespace orvel::test
