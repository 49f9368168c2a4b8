/*
 * Judges whether a recorded file is missing through one shared test, which takes the disk lookup
 * as a function.
 */
#include "providers/store/media_file.h"

#include "platform/disk/file_presence.h"
#include "utils/stored_path.h"

namespace orvel {

namespace {

template <typename Exists>
bool isGone(const QString& path, Exists exists) {
    // An empty path names no file and counts as gone. Any other relative path, such as "a/b.wav",
    // counts as not gone, without a lookup.
    if (!isAbsolutePath(path)) {
        return path.isEmpty();
    }
    std::error_code error;
    const bool found = exists(path, error);
    if (error) {
        throw std::system_error(error, "Cannot check existence of file " + path.toStdString());
    }
    return !found;
}

} // namespace

bool isMediaFileGone(const QString& path) {
    return isGone(
        path, [](const QString& file, std::error_code& error) { return pathExists(file, error); });
}

bool isMediaFileGone(const QString& path, const FolderPresence& files) {
    return isGone(path, [&files](const QString& file, std::error_code& error) {
        return files.pathExists(file, error);
    });
}

} // namespace orvel
