#pragma once

#include "utils/clock.h"

#include <atomic>

namespace orvel::test {

/// A clock that moves only when told to. It starts at 2025-03-01 08:15 UTC.
class ManualClock final : public Clock {
public:
    ManualClock() = default;
    explicit ManualClock(Timestamp start) { set(start); }

    [[nodiscard]] Timestamp now() const override {
        return Timestamp::fromMicroseconds(_microseconds, Timestamp::Zone::local);
    }

    void set(Timestamp time) { _microseconds = time.microsecondsSinceEpoch(); }
    void advance(std::chrono::microseconds span) { _microseconds += span.count(); }

private:
    std::atomic<qint64> _microseconds = 1'740'816'900'000'000;
};

} // namespace orvel::test
