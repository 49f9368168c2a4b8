#pragma once

namespace orvel {

/// Gives memory that the program has freed back to the system. The allocator otherwise keeps what
/// a worker thread freed for that thread's own later use, so a large read done once on a worker
/// would weigh on the program for as long as it runs. Best effort: a no-op where the allocator
/// offers no such call.
void returnFreedMemoryToSystem();

} // namespace orvel
