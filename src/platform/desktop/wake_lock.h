#pragma once

#include <QObject>

#include <optional>

namespace orvel {

/// Keeps the screen from blanking. Best effort: it never fails towards its caller.
class WakeLock {
public:
    virtual ~WakeLock() = default;

    virtual void setEnabled(bool enabled) = 0;
};

/// Asks the desktop's screen saver to stay away.
class SystemWakeLock final : public WakeLock {
public:
    SystemWakeLock() = default;
    ~SystemWakeLock() override;

    void setEnabled(bool enabled) override;

private:
    void inhibit();
    void uninhibit();

    bool _wanted = false;
    bool _asking = false;
    std::optional<quint32> _cookie;
    QObject _pendingCalls;
};

} // namespace orvel
