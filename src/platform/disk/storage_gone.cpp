#include "platform/disk/storage_gone.h"

#include "platform/disk/system_error_text.h"

#include <array>

#ifndef Q_OS_WIN
#include <cerrno>
#endif

namespace orvel {
namespace {

#ifdef Q_OS_WIN
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_NOT_READY and
// ERROR_DEV_NOT_EXIST.
constexpr std::array storageGoneCodes{2, 3, 15, 21, 55};
#else
// A card pulled out mid-copy shows as a missing file, a failed read or write, a device that no
// longer answers, or a handle to a file system that is no longer mounted.
constexpr std::array storageGoneCodes{ENOENT, EIO, ENXIO, ENODEV, ESTALE};
#endif

} // namespace

std::optional<int> storageGoneErrorCode(QStringView message) {
    return systemErrorCodeIn(message, storageGoneCodes);
}

} // namespace orvel
