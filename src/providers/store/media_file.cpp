#include "providers/store/media_file.h"

#include "platform/disk/file_presence.h"
#include "utils/stored_path.h"

namespace orvel {

bool isMediaFileGone(const QString& path) {
    if (!isAbsolutePath(path)) {
        return path.isEmpty();
    }
    std::error_code error;
    const bool exists = pathExists(path, error);
    if (error) {
        throw std::system_error(error, "Cannot check existence of file " + path.toStdString());
    }
    return !exists;
}

} // namespace orvel
