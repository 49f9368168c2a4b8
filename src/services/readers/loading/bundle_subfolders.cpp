#include "services/readers/loading/bundle_subfolders.h"

#include "utils/folder_tree.h"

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

} // namespace orvel
