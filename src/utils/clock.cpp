/*
 * Reads the system clock, rounded down to whole microseconds, as a timestamp in local time.
 */
#include "utils/clock.h"

namespace orvel {

Timestamp SystemClock::now() const {
    using namespace std::chrono;
    const auto sinceEpoch = floor<microseconds>(system_clock::now().time_since_epoch());
    return Timestamp::fromMicroseconds(sinceEpoch.count(), Timestamp::Zone::local);
}

} // namespace orvel
