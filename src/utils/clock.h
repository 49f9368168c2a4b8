#pragma once

#include "utils/timestamp.h"

namespace orvel {

/// The source of the current time. May be asked from any thread.
class Clock {
public:
    virtual ~Clock() = default;

    /// The current time, held as a local time.
    [[nodiscard]] virtual Timestamp now() const = 0;
    [[nodiscard]] Timestamp nowUtc() const { return now().toUtc(); }
};

/// The computer's own clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] Timestamp now() const override;
};

} // namespace orvel
