#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace orvel::test {

/// Measures how long the event loop, the window's, went without a turn, from its making on: work
/// that blocks the thread shows as one long pause, work off the thread as many short ones.
class WindowBeat {
public:
    WindowBeat();

    /// Ends the measure, so that what follows counts no more. The pause running until now counts:
    /// work that holds the thread to its end leaves no turn after it.
    void stop();

    /// The longest time between two turns, in milliseconds.
    [[nodiscard]] qint64 longestPause() const { return _longestPause; }
    /// Milliseconds since the making, or until the stop.
    [[nodiscard]] qint64 elapsed() const { return _beat.isActive() ? _took.elapsed() : _tookInAll; }

private:
    QTimer _beat;
    QElapsedTimer _sinceBeat;
    QElapsedTimer _took;
    qint64 _longestPause = 0;
    qint64 _tookInAll = 0;
};

} // namespace orvel::test
