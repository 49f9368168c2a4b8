#pragma once

#include <QObject>

#include <functional>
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
    /// The desktop shows the user why the screen stays on: `reason` gives that, in the user's
    /// language, each time it is asked.
    explicit SystemWakeLock(std::function<QString()> reason) : _reason(std::move(reason)) {}
    ~SystemWakeLock() override;

    void setEnabled(bool enabled) override;

private:
    void inhibit();
    void uninhibit();

    std::function<QString()> _reason;
    bool _wanted = false;
    bool _asking = false;
    std::optional<quint32> _cookie;
    QObject _pendingCalls;
};

} // namespace orvel
