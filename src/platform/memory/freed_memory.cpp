#include "platform/memory/freed_memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_SANITIZER_ALLOCATES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_SANITIZER_ALLOCATES 1
#endif

#if defined(__GLIBC__) && !defined(ORVEL_SANITIZER_ALLOCATES)
#include <malloc.h>
#endif

namespace orvel {

void returnFreedMemoryToSystem() {
    // Under the address sanitizer its own allocator holds all that the program frees, and the C
    // library's heap is never used: the library sets that heap up on the first trim, and marks it
    // ready before it is, so two threads trimming at once would walk an arena that is not there.
#if defined(__GLIBC__) && !defined(ORVEL_SANITIZER_ALLOCATES)
    malloc_trim(0);
#endif
}

} // namespace orvel
