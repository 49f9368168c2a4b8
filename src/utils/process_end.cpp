#include "utils/process_end.h"

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_CHECKS_LEAKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_CHECKS_LEAKS 1
#endif

#ifdef ORVEL_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

namespace orvel {

void endProcess(int code) {
    std::fflush(nullptr);
#ifdef ORVEL_CHECKS_LEAKS
    // Ends the process with the sanitizer's own code when something leaked.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

} // namespace orvel
