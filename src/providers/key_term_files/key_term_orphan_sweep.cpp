/*
 * Removes the files of one folder that are old enough and that no pin protects. The whole job runs
 * as one worker call, where each file is tested by age, by its bare name against the pins' names,
 * and last by the caller's path test.
 */
#include "providers/key_term_files/key_term_orphan_sweep.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/async.h"

#include <QDateTime>
#include <QDir>

namespace orvel {
namespace {

/// A pin keeps its file even when it was resolved against another support folder.
QSet<QString> keyTermFileNames(const QSet<QString>& pinned) {
    QSet<QString> names;
    for (const QString& path : pinned) {
        // A pin without a stored suffix adds no name here, so only `isNamed` can still keep its
        // file.
        if (const auto suffix = keyTermAudioStoredSuffix(path)) {
            names.insert(QFileInfo(*suffix).fileName());
        }
    }
    return names;
}

QStringList deleteUnpinnedProjectKeyTermFiles(const QString& directoryPath, Timestamp freshBefore,
                                              const QSet<QString>& pinned,
                                              const std::function<bool(const QString&)>& isNamed) {
    // A folder that is a link leads elsewhere, where these rules know nothing of the files.
    const QFileInfo folderEntry(directoryPath);
    if (folderEntry.isSymLink() || folderEntry.isJunction()) {
        return {};
    }
    const QDir folder(directoryPath);
    const QSet<QString> pinnedNames = keyTermFileNames(pinned);
    QStringList deleted;
    for (const QFileInfo& file :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QDateTime modified = file.lastModified();
        // The cut-off is strict: with `freshBefore` at 1000 ms, a file changed at 999 is old and
        // one changed at 1000 is not. A file whose time cannot be read counts as young and stays.
        const bool isOld = modified.isValid() &&
                           modified.toMSecsSinceEpoch() < freshBefore.millisecondsSinceEpoch();
        const bool isPinned = pinnedNames.contains(file.fileName()) || isNamed(file.filePath());
        // A file that could not be removed is left out of the result.
        if (isOld && !isPinned && QFile::remove(file.filePath())) {
            deleted.append(file.filePath());
        }
    }
    return deleted;
}

} // namespace

QCoro::Task<QStringList> runProjectKeyTermOrphanSweep(QString directoryPath, Timestamp freshBefore,
                                                      QSet<QString> pinnedCanonical,
                                                      std::function<bool(const QString&)> isNamed) {
    // Captured by value, because the parameters end when this function returns, which may be
    // before the worker runs.
    return offThread([directoryPath, freshBefore, pinnedCanonical, isNamed] {
        return deleteUnpinnedProjectKeyTermFiles(directoryPath, freshBefore, pinnedCanonical,
                                                 isNamed);
    });
}

} // namespace orvel
