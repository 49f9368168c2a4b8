#pragma once

#include <chrono>
#include <thread>

namespace orvel {

/// The code of a run that would have ended well but that the deadline cut short.
inline constexpr int runCutShortExitCode = 70;

/// Ends the process, as `endProcess` does, once `limit` has passed, unless it is destroyed first.
/// For the end of a run, once the window has gone: what still runs then has that long to end, so
/// that a thread that a hung device holds cannot keep the process, and the profile that it holds,
/// alive where nobody sees it. What was cut short may have been a write, so the process ends with
/// the run's `code` only where that says the run failed, and otherwise with `runCutShortExitCode`.
class ProcessEndDeadline {
public:
    ProcessEndDeadline(std::chrono::milliseconds limit, int code);
    ~ProcessEndDeadline();

    ProcessEndDeadline(const ProcessEndDeadline&) = delete;
    ProcessEndDeadline& operator=(const ProcessEndDeadline&) = delete;

private:
    std::jthread _watch;
};

} // namespace orvel
