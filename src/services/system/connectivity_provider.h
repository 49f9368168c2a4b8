#pragma once

#include <QObject>

namespace orvel {

class NetworkMonitor;

/// Whether the computer is online, and whether downloading costs money. Online and metered until
/// it is initialised.
class ConnectivityProvider : public QObject {
    Q_OBJECT

public:
    explicit ConnectivityProvider(NetworkMonitor& monitor) : _monitor(monitor) {}

    /// Reads the current state and follows it from then on.
    void initialize();

    [[nodiscard]] bool isOnline() const { return _isOnline; }
    [[nodiscard]] bool isUnmetered() const { return _isUnmetered; }

signals:
    void changed();

private:
    void refresh();

    NetworkMonitor& _monitor;
    bool _isOnline = true;
    bool _isUnmetered = false;
};

} // namespace orvel
