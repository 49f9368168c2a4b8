/*
 * Tracks distinct holders in a hash and switches the one wake lock only when the first arrives or
 * the last leaves.
 */
#include "services/system/screen_wake_service.h"

#include "platform/desktop/wake_lock.h"

namespace orvel {

void ScreenWakeService::hold(const QObject* holder, bool on) {
    if (!on) {
        release(holder);
    } else if (!_holders.contains(holder)) {
        _holders.insert(holder, connect(holder, &QObject::destroyed, this,
                                        [this, holder] { release(holder); }));
        if (_holders.size() == 1) {
            _lock.setEnabled(true);
        }
    }
}

void ScreenWakeService::release(const QObject* holder) {
    if (!_holders.contains(holder)) {
        return;
    }
    // Without the disconnect, each new hold by the same object would add another connection.
    disconnect(_holders.take(holder));
    if (_holders.isEmpty()) {
        _lock.setEnabled(false);
    }
}

} // namespace orvel
