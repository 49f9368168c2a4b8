#include "services/content/install/content_bundle_languages.h"

#include "utils/folder_tree.h"
#include "utils/text.h"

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
    // A link is passed over as the scans pass it over: what it leads to is not installed here, and
    // a listing through it could fail, or be slow, for a part of the disk that holds no bundle.
    for (const FolderEntry& publisher : listFolderEntries(contentRoot)) {
        if (publisher.kind != FolderEntry::Kind::folder) {
            continue;
        }
        for (const FolderEntry& language : listFolderEntries(publisher.path)) {
            // An older install kept the blanks that a manifest had around its language.
            const QString name = trim(language.name);
            if (language.kind == FolderEntry::Kind::folder && isLanguageFolderName(name)) {
                languages.insert(name);
            }
        }
    }
    return languages;
}

} // namespace orvel
