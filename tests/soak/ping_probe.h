#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace orvel::test {

/// Asks the window, as a window manager does, whether it is still alive: an X11 `_NET_WM_PING`
/// sent every 10 ms over a connection of its own, from a thread of its own, so that it measures the
/// window's answers as the desktop sees them and not the process's own timers.
class PingProbe {
public:
    /// Pings the native window `window` until the probe ends.
    explicit PingProbe(quint64 window);
    ~PingProbe();

    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    /// The longest wait for an answer, in milliseconds, with the one still awaited.
    [[nodiscard]] qint64 longestPause() const;
    /// How many pings were answered.
    [[nodiscard]] int answered() const { return _answered; }

private:
    void run(std::stop_token stop, quint64 window);

    std::atomic<qint64> _longestPause = 0;
    std::atomic<qint64> _awaitedSince = 0;
    std::atomic<int> _answered = 0;
    std::jthread _thread;
};

/// The native id of the application's visible main window.
[[nodiscard]] quint64 mainWindowId();

} // namespace orvel::test
