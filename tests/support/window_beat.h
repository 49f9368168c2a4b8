#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace orvel::test {

/// Measures how long the event loop, the window's, went without a turn, from its making on: work
/// that blocks the thread shows as one long pause, work off the thread as many short ones.
class WindowBeat {
public:
    WindowBeat();

    /// The longest time between two turns so far, in milliseconds.
    [[nodiscard]] qint64 longestPause() const { return _longestPause; }
    /// Milliseconds since the making.
    [[nodiscard]] qint64 elapsed() const { return _took.elapsed(); }

private:
    QTimer _beat;
    QElapsedTimer _sinceBeat;
    QElapsedTimer _took;
    qint64 _longestPause = 0;
};

} // namespace orvel::test
