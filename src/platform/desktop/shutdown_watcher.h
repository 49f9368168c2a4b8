#pragma once

#include <QObject>

namespace orvel {

/// Turns the system's demand to end (a log-out, a shutdown, Ctrl+C in a terminal) into a signal.
/// While one exists, the process no longer ends on that demand by itself. There can be only one.
class ShutdownWatcher : public QObject {
    Q_OBJECT

public:
    ShutdownWatcher();
    ~ShutdownWatcher() override;

signals:
    /// May come more than once.
    void shutdownRequested();
};

} // namespace orvel
