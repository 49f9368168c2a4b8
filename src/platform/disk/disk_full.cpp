#include "platform/disk/disk_full.h"

#include <QString>

#include <array>
#include <system_error>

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
        // Worded now as it was worded when the operation failed, in the same language: by Qt for
        // its file operations, and by the C library for the standard ones (a rename, a link, a
        // folder listing). The two need not agree: Qt words a full disk in the window's language,
        // the C library in the system's.
        const std::array texts{qt_error_string(code),
                               QString::fromStdString(std::system_category().message(code))};
        for (const QString& text : texts) {
            if (!text.trimmed().isEmpty() &&
                message.contains(text.trimmed(), Qt::CaseInsensitive)) {
                return code;
            }
        }
    }
    return std::nullopt;
}

} // namespace orvel
