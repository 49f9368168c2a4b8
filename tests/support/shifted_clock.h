#pragma once

#include "utils/clock.h"

#include <chrono>

namespace orvel::test {

/// The system's clock, some hours ahead: a later life of a profile starts after every retry and
/// every wait for quiet of the one before is over.
class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(std::chrono::hours shift) : _shift(shift) {}
    [[nodiscard]] Timestamp now() const override { return SystemClock().now() + _shift; }

private:
    std::chrono::hours _shift;
};

} // namespace orvel::test
