#pragma once

namespace orvel {

/// Ends the process with `code` once it has shut down in order: every window, service and worker
/// of ours has ended and saved what it holds. The libraries' static objects are not torn down.
/// The sound library's client is: its connection to the sound server is closed from this thread
/// while its own thread still serves it, unlocked, and now and then that aborts the process as it
/// leaves. A leak check that the end of the process would have run, runs first.
[[noreturn]] void endProcess(int code);

} // namespace orvel
