/*
 * Derives two flags from the kinds of connection the monitor lists, and announces them only when
 * either differs.
 */
#include "services/system/connectivity_provider.h"

#include "platform/desktop/network_monitor.h"

namespace orvel {

void ConnectivityProvider::initialize() {
    refresh();
    connect(&_monitor, &NetworkMonitor::changed, this, &ConnectivityProvider::refresh,
            Qt::UniqueConnection);
}

void ConnectivityProvider::refresh() {
    using enum ConnectionKind;
    const auto kinds = _monitor.currentKinds();
    // No kinds gives 0 < 0, offline; none beside wifi gives 1 < 2, online.
    const bool online = kinds.count(none) < kinds.size();
    const bool unmetered = kinds.contains(wifi) || kinds.contains(ethernet);
    if (online != _isOnline || unmetered != _isUnmetered) {
        _isOnline = online;
        _isUnmetered = unmetered;
        emit changed();
    }
}

} // namespace orvel
