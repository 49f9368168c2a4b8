/*
 * Reads the processor time that the calling thread has used, kernel and user time together, and
 * reports the growth since construction. Construction and `elapsed` must therefore happen on the
 * same thread.
 */
#include "support/thread_clock.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

namespace orvel::test {

namespace {

qint64 threadTimeNs() {
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto hundredsOfNs = [](const FILETIME& time) {
        return (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // The counts are in units of 100 ns, so 10,000 of them give 1,000,000 ns, or 1 ms.
    return (hundredsOfNs(kernel) + hundredsOfNs(user)) * 100;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
}

} // namespace

ThreadClock::ThreadClock() : _startNs(threadTimeNs()) {}

qint64 ThreadClock::elapsed() const {
    return (threadTimeNs() - _startNs) / 1'000'000;
}

} // namespace orvel::test
