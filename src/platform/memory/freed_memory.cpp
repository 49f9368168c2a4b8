#include "platform/memory/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvel {

void returnFreedMemoryToSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace orvel
