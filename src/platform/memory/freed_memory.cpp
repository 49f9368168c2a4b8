#include "platform/memory/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_ADDRESS_SANITIZER 1
#endif

namespace orvel {

void returnFreedMemoryToSystem() {
    // Under the address sanitizer the sanitizer's allocator holds the memory, and the C
    // library's heap, never set up, crashes when asked to trim.
#if defined(__GLIBC__) && !defined(ORVEL_ADDRESS_SANITIZER)
    malloc_trim(0);
#endif
}

} // namespace orvel
