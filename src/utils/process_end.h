#pragma once

namespace orvel {

/// Ends the process with `code` without destroying static objects or running `atexit` handlers:
/// the last call of a `main` whose windows, services and workers have all ended and saved what
/// they hold, so that no static object of ours has anything left to write or remove. The sound
/// library's client is one of the libraries' static objects: it closes its connection to the
/// sound server from this thread while its own thread still serves it, unlocked, which now and
/// then aborts the process as it leaves. The C streams are flushed, and the leak check that the
/// end of the process would have run runs first.
[[noreturn]] void endProcess(int code);

} // namespace orvel
