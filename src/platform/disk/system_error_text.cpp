#include "platform/disk/system_error_text.h"

#include <QString>

#include <array>
#include <system_error>

namespace orvel {

std::optional<int> systemErrorCodeIn(QStringView message, std::span<const int> codes) {
    for (const int code : codes) {
        // Worded now as it was worded when the operation failed, in the same language: by Qt for
        // its file operations, and by the C library for the standard ones (a rename, a link, a
        // folder listing). The two need not agree: Qt words a failure in the window's language,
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
