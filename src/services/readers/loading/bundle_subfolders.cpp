#include "services/readers/loading/bundle_subfolders.h"

#include "utils/folder_tree.h"
#include "utils/literals.h"

namespace orvel {

QStringList bundleSubfolders(const QString& folder) {
    QStringList names;
    if (!QFileInfo(folder).isDir()) {
        return names;
    }
    for (const QFileInfo& entry : listFolder(folder)) {
        if (entry.isDir()) {
            names.append(entry.fileName());
        }
    }
    names.sort();
    return names;
}

QList<BookFolder> bookFolders(const QString& languageFolder, const BookFolderRule& rule) {
    QList<BookFolder> books;
    for (const QString& name : bundleSubfolders(languageFolder)) {
        bool isNumber = false;
        const qint64 number = name.toLongLong(&isNumber);
        const QString folder = languageFolder + u'/' + name;
        if (!isNumber || (rule.positiveOnly && number <= 0) ||
            !QFileInfo(folder + u"/manifest.json"_s).isFile() ||
            (!rule.dataFile.isEmpty() && !QFileInfo(folder + u'/' + rule.dataFile).isFile())) {
            continue;
        }
        books.append({.path = folder, .number = number});
    }
    return books;
}

} // namespace orvel
