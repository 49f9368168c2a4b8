#pragma once

namespace orvel {

/// Lets the heap grow in large steps. Loading a large profile builds tens of thousands of records
/// at once on several threads, and every small growth of the heap is a call that holds the whole
/// address space, so the threads would take turns. Call it first thing in `main`.
void growHeapInLargeSteps();

} // namespace orvel
