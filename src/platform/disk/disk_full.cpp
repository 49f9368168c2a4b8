/*
 * Hands the message and the platform's disk-full codes to systemErrorCodeIn and returns its answer
 * unchanged; outside Windows the only code is ENOSPC.
 */
#include "platform/disk/disk_full.h"

#include "platform/disk/system_error_text.h"

#include <array>

#ifndef Q_OS_WIN
#include <cerrno>
#endif

namespace orvel {
namespace {

#ifdef Q_OS_WIN
// ERROR_HANDLE_DISK_FULL and ERROR_DISK_FULL.
constexpr std::array diskFullCodes{39, 112};
#else
constexpr std::array diskFullCodes{ENOSPC};
#endif

} // namespace

std::optional<int> diskFullErrorCode(QStringView message) {
    return systemErrorCodeIn(message, diskFullCodes);
}

} // namespace orvel
