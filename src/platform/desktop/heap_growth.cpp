#include "platform/desktop/heap_growth.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvel {
namespace {

/// Address space only: a page costs memory once it is written.
constexpr int heapGrowthBytes = 16 << 20;

} // namespace

void growHeapInLargeSteps() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, heapGrowthBytes);
#endif
}

} // namespace orvel
