#pragma once

#include <chrono>
#include <thread>

namespace orvel {

/// Ends the process with `code`, as `endProcess` does, once `limit` has passed, unless it is
/// destroyed first. For the end of a run, once the window has gone: what still runs then has that
/// long to end, so that a thread that a hung device holds cannot keep the process, and the profile
/// that it holds, alive where nobody sees it.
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
