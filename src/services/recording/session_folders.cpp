/*
 * Creates the folders of recording sessions and deletes them, or single files in them, once
 * nothing needs them. The conditions are checked on the caller's thread, because the reference
 * test belongs there, and only the deleting goes to another thread. Whole folders go through
 * `removeSessionFolder`, which refuses a path that does not lie directly below a "recordings"
 * folder.
 */
#include "services/recording/session_folders.h"

#include "services/recording/session_marker.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {
namespace {

// Cleaning drops a trailing slash, without which "recordings/s1/" would give "recordings/s1" and
// not "recordings".
QString folderOf(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).path();
}

} // namespace

bool isSamePath(const QString& a, const QString& b) {
    return !isBlank(a) && !isBlank(b) && canonicalPath(a) == canonicalPath(b);
}

// Looks at the spelling of the path alone, so the folder need not exist. The "recordings" folder
// itself does not pass, nor does anything deeper than its direct children.
bool isRecordingSessionFolder(const QString& folder) {
    return !isBlank(folder) && QFileInfo(folderOf(folder)).fileName() == recordingsFolderName;
}

bool holdsFinalOutput(const QString& folder) {
    return QDir(folder).exists(finalOutputFileName);
}

bool holdsPendingTake(const QString& folder) {
    return SessionMarker::existsAt(QDir(folder).filePath(pendingTakeFileName));
}

QString createSessionFolder(const QString& supportDirectory, const QString& prefix, Timestamp now) {
    const QDir recordings(QDir(supportDirectory).filePath(recordingsFolderName));
    qint64 stamp = now.millisecondsSinceEpoch();
    // Two sessions with one prefix in the same millisecond get different names: when 1000 is
    // taken, the next is 1001.
    while (recordings.exists(prefix + QString::number(stamp))) {
        ++stamp;
    }
    QString folder = recordings.filePath(prefix + QString::number(stamp));
    ensureFolder(folder);
    return folder;
}

QCoro::Task<bool> removeSessionFolder(QString folder) {
    if (!isRecordingSessionFolder(folder)) {
        co_return false;
    }
    co_return co_await offThread([folder] {
        deleteTreeQuietly(folder);
        // The disk gives the answer, so a folder that could only be emptied in part counts as not
        // removed.
        return !QFileInfo::exists(folder);
    });
}

QCoro::Task<> deleteUnsavedSessionDirectory(ReferenceTest isReferencedWithin,
                                            std::optional<QString> protectedFolder,
                                            QString folder) {
    // With no protected folder the comparison is with a blank path, which `isSamePath` never
    // matches, so nothing is shielded by it.
    if (isRecordingSessionFolder(folder) &&
        !isSamePath(folder, protectedFolder.value_or(QString())) && !isReferencedWithin(folder) &&
        !holdsFinalOutput(folder) && !holdsPendingTake(folder)) {
        co_await removeSessionFolder(folder);
    }
}

QCoro::Task<> retainSavedSessionFile(ReferenceTest isReferenced, QString savedPath,
                                     QString folder) {
    // Unless the saved file exists directly in this folder and a record already names it, nothing
    // is deleted: the other files may still be the only audio.
    if (!isRecordingSessionFolder(folder) || !QFileInfo(savedPath).isFile() ||
        !isSamePath(folderOf(savedPath), folder) || !isReferenced(savedPath)) {
        co_return;
    }
    // The marker and its ".tmp" sibling, which can stand in for it, stay because they may describe
    // unsaved work.
    const QStringList keptNames{QFileInfo(savedPath).fileName(), pendingTakeFileName,
                                pendingTakeFileName + u".tmp"_s};
    QStringList leftovers;
    for (const auto& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!keptNames.contains(file.fileName())) {
            leftovers.append(file.filePath());
        }
    }
    co_await deleteUnreferencedFiles(std::move(isReferenced), leftovers);
}

QCoro::Task<> deleteUnreferencedFiles(ReferenceTest isReferenced, QStringList files) {
    QStringList unreferenced;
    for (const auto& path : files) {
        if (!isReferenced(path)) {
            unreferenced.append(path);
        }
    }
    // Takes only the finished list along, so the reference test is not called off the interface
    // thread.
    co_await offThread([unreferenced] {
        for (const auto& path : unreferenced) {
            QFile::remove(path);
        }
    });
}

QCoro::Task<> deleteSupersededSession(ReferenceTest isReferencedWithin, QString savedPath,
                                      std::optional<QString> markedFolder, QString supersededPath) {
    const QString folder = folderOf(supersededPath);
    // The new audio may lie in the same folder as the old, at whatever depth; the folder then
    // stays.
    if (isRecordingSessionFolder(folder) && !isInsideFolder(savedPath, folder) &&
        !isSamePath(folder, markedFolder.value_or(QString())) && !isReferencedWithin(folder)) {
        co_await removeSessionFolder(folder);
    }
}

} // namespace orvel
