#include "platform/disk/disk_full.h"

#include <QString>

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
    for (const int code : diskFullCodes) {
        // Worded now as Qt worded it when the operation failed: in the same language.
        const QString text = qt_error_string(code);
        if (!text.isEmpty() && message.contains(text, Qt::CaseInsensitive)) {
            return code;
        }
    }
    return std::nullopt;
}

} // namespace orvel
