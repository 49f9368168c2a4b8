/*
 * Checks folder trees for files and deletes leftovers of extraction, all of it off the calling
 * thread. A folder counts as empty when its whole tree holds nothing but real folders.
 */
#include "services/system/extract_cleanup.h"

#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"

#include <algorithm>

namespace orvel {
namespace {

bool holdsFiles(const QString& folder) {
    return std::ranges::any_of(listFolder(folder), [](const QFileInfo& child) {
        // A link counts as a file and is tested first, so the recursion never follows one out of
        // the tree or round in a loop.
        return child.isSymLink() || !child.isDir() || holdsFiles(child.filePath());
    });
}

bool holdsFilesOrCannotTell(const QString& folder) {
    try {
        return holdsFiles(folder);
    } catch (const FileError&) {
        // Counting an unreadable folder as full keeps it out of the list that
        // extractDirsWithoutFiles() returns.
        return true;
    }
}

} // namespace

QCoro::Task<bool> extractDirAlreadyHoldsFiles(QString folder) {
    return offThreadInBackground(
        [folder = std::move(folder)] { return holdsFilesOrCannotTell(folder); });
}

QCoro::Task<QStringList> extractDirsWithoutFiles(QStringList folders) {
    return offThreadInBackground([folders = std::move(folders)] {
        QStringList empty;
        for (const QString& folder : folders) {
            if (!holdsFilesOrCannotTell(folder)) {
                empty.append(folder);
            }
        }
        return empty;
    });
}

QCoro::Task<> reapUnadoptedExtractDir(QString folder) {
    return offThreadInBackground([folder = std::move(folder)] { deleteTreeQuietly(folder); });
}

QCoro::Task<> deleteExtractAttemptFiles(QStringList paths) {
    return offThreadInBackground(
        [paths = std::move(paths)] { std::ranges::for_each(paths, deleteFileQuietly); });
}

} // namespace orvel
