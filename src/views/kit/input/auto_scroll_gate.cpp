/*
 * Weighs each request to scroll against the user's own scrolling; a refused index is not
 * remembered, so it can pass when asked again later.
 */
#include "views/kit/input/auto_scroll_gate.h"

#include <utility>

namespace orvel {

void AutoScrollGate::onUserScrollEnd() {
    // An end without a start before it leaves the cooldown as it was.
    if (std::exchange(_userIsScrolling, false)) {
        _userScrollEnd = _clock.now();
    }
}

bool AutoScrollGate::shouldAutoScrollTo(int index) {
    const bool coolingDown = _userScrollEnd && _clock.now() - *_userScrollEnd < _cooldown;
    if (index < 0 || index == _lastItem || _userIsScrolling || coolingDown) {
        return false;
    }
    _lastItem = index;
    _userScrollEnd.reset();
    return true;
}

} // namespace orvel
