#pragma once

#include <QtGlobal>

namespace orvel::test {

/// Measures the processor time that the calling thread spends, from its making on. Unlike the
/// time on the wall, it does not grow while other programs take the processors, so that a bound
/// on it holds on a busy machine.
class ThreadClock {
public:
    ThreadClock();

    /// Milliseconds of the thread's processor time since the making.
    [[nodiscard]] qint64 elapsed() const;

private:
    qint64 _startNs;
};

} // namespace orvel::test
