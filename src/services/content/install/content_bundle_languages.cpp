#include "services/content/install/content_bundle_languages.h"

#include "utils/folder_tree.h"

#include <QFileInfo>

#include <algorithm>

namespace orvel {
namespace {

bool isLanguageFolderName(const QString& name) {
    return name.size() == 3 &&
           std::ranges::all_of(name, [](QChar c) { return c >= u'a' && c <= u'z'; });
}

} // namespace

QSet<QString> discoverInstalledLanguages(const QString& contentRoot) {
    QSet<QString> languages;
    for (const QFileInfo& publisher : listFolder(contentRoot)) {
        if (!publisher.isDir()) {
            continue;
        }
        for (const QFileInfo& language : listFolder(publisher.filePath())) {
            if (language.isDir() && isLanguageFolderName(language.fileName())) {
                languages.insert(language.fileName());
            }
        }
    }
    return languages;
}

} // namespace orvel
