#pragma once

#include <QList>
#include <QObject>

namespace orvel {

enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

/// How the computer is connected to a network.
class NetworkMonitor : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] virtual QList<ConnectionKind> currentKinds() = 0;

signals:
    /// May be emitted once `currentKinds` has been called.
    void changed();
};

/// What the system knows of its network. What it does not know counts as a cable.
class SystemNetworkMonitor final : public NetworkMonitor {
public:
    [[nodiscard]] QList<ConnectionKind> currentKinds() override;

private:
    void watch();

    bool _watching = false;
};

} // namespace orvel
