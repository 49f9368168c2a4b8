/*
 * Reduces Qt's network information to a single ConnectionKind. The first currentKinds call loads
 * the backend and ties its signals to changed; each call then reads the current state afresh, so
 * changed carries no value and listeners have to ask again.
 */
#include "platform/desktop/network_monitor.h"

#include <QNetworkInformation>

namespace orvel {
namespace {

ConnectionKind kindOf(const QNetworkInformation& network) {
    using Medium = QNetworkInformation::TransportMedium;
    // Tested before the medium, so a disconnected machine gives none even if a medium is still
    // reported.
    if (network.reachability() == QNetworkInformation::Reachability::Disconnected) {
        return ConnectionKind::none;
    }
    switch (network.transportMedium()) {
    case Medium::WiFi:
        return ConnectionKind::wifi;
    case Medium::Cellular:
        return ConnectionKind::mobile;
    case Medium::Bluetooth:
        return ConnectionKind::bluetooth;
    case Medium::Ethernet:
    case Medium::Unknown:
        break;
    }
    return ConnectionKind::ethernet;
}

} // namespace

QList<ConnectionKind> SystemNetworkMonitor::currentKinds() {
    // The flag is set before watch runs, so a backend that fails to load is not tried again.
    if (!std::exchange(_watching, true)) {
        watch();
    }
    const auto* network = QNetworkInformation::instance();
    return {network ? kindOf(*network) : ConnectionKind::ethernet};
}

void SystemNetworkMonitor::watch() {
    if (!QNetworkInformation::loadDefaultBackend()) {
        return;
    }
    const auto* network = QNetworkInformation::instance();
    connect(network, &QNetworkInformation::reachabilityChanged, this, &NetworkMonitor::changed);
    connect(network, &QNetworkInformation::transportMediumChanged, this, &NetworkMonitor::changed);
}

} // namespace orvel
