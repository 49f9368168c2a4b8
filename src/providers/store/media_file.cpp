#include "providers/store/media_file.h"

#include "utils/stored_path.h"

#include <QFileInfo>

#include <filesystem>

namespace orvel {

bool isMediaFileGone(const QString& path) {
    if (!isAbsolutePath(path)) {
        return path.isEmpty();
    }
    std::error_code error;
    const bool exists = std::filesystem::exists(QFileInfo(path).filesystemFilePath(), error);
    if (error) {
        throw std::system_error(error, "Cannot check existence of file " + path.toStdString());
    }
    return !exists;
}

} // namespace orvel
