/*
 * Looks for a bundle's folder in three steps, each tried only when the one before finds nothing:
 * the well-formed path, the remembered folder with blanks, then a new search.
 */
#include "services/content/catalog/installed_bundle_folders.h"

#include "services/content/install/content_bundle_layout.h"
#include "services/content/install/content_bundle_service.h"
#include "utils/text.h"

#include <QFileInfo>

namespace orvel {

bool InstalledBundleFolders::isMissing(const QString& root, const CatalogEntry& entry) {
    const auto folder =
        resolvedContentBundleDirectory(root, entry.publisher, entry.languageCode, entry.bookNumber);
    // An entry for which no folder can be resolved is reported as present, not missing.
    if (!folder || QFileInfo(*folder).isDir()) {
        return false;
    }
    if (const auto known = _withBlanks.constFind(*folder);
        known != _withBlanks.cend() && QFileInfo(*known).isDir()) {
        return false;
    }
    // Publisher and language are trimmed so that blanks around them in the entry don't change the
    // id searched for.
    const auto found = folderWithBlanksOf(
        *folder,
        contentBundleCatalogId(trim(entry.publisher), trim(entry.languageCode), entry.bookNumber));
    if (!found) {
        _withBlanks.remove(*folder);
        return true;
    }
    // Overwrites a remembered folder that no longer exists.
    _withBlanks.insert(*folder, *found);
    return false;
}

} // namespace orvel
