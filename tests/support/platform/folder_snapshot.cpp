/*
 * Turns a folder tree into plain values that can be compared, for instance before and after an
 * action. Paths are relative to the folder, so equal trees in different places give equal results.
 */
#include "support/platform/folder_snapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace orvel::test {

QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString relative = QDir(folder).relativeFilePath(entry.filePath());
        // Links come first, because isDir() and reading would follow them to their target.
        if (entry.isSymLink()) {
            entries.insert(relative + QStringLiteral(" -> ") + entry.symLinkTarget(), {});
        } else if (entry.isDir()) {
            entries.insert(relative + u'/', {});
        } else {
            QFile file(entry.filePath());
            // A file that cannot be opened still appears, with "?" as its content.
            entries.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
        }
    }
    return entries;
}

QStringList filesBelow(const QString& folder, const QString& nameFilter) {
    QStringList files;
    QDirIterator it(folder, {nameFilter}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(folder).relativeFilePath(it.next()));
    }
    // The iterator promises no order of its own.
    files.sort();
    return files;
}

} // namespace orvel::test
