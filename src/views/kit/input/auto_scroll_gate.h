#pragma once

#include "utils/clock.h"

#include <chrono>
#include <optional>

namespace orvel {

/// Decides when a list may follow playback: not while the user scrolls it, nor just afterwards.
/// `ThinScrollBar` has the signals to feed it.
class AutoScrollGate {
public:
    explicit AutoScrollGate(const Clock& clock,
                            std::chrono::milliseconds cooldown = std::chrono::seconds(5))
        : _clock(clock), _cooldown(cooldown) {}

    void onUserScrollStart() { _userIsScrolling = true; }
    void onUserScrollEnd();

    /// True once for each new item, which it then remembers.
    [[nodiscard]] bool shouldAutoScrollTo(int index);
    void resetLastItem() { _lastItem = -1; }

private:
    const Clock& _clock;
    std::chrono::milliseconds _cooldown;
    std::optional<Timestamp> _userScrollEnd;
    int _lastItem = -1;
    bool _userIsScrolling = false;
};

} // namespace orvel
