#pragma once

#include "models/content/catalog_entry.h"

#include <QHash>
#include <QString>

namespace orvel {

/// Tells whether the folder of an installed bundle is there. An older install filed a bundle
/// whose manifest had blanks around its publisher or language under folders with those blanks,
/// where the readers read it; such a bundle is found where it lies. The status of every entry is
/// asked for each time a list is drawn, so a folder with blanks found once is only looked at
/// again, and sought afresh once it is gone.
class InstalledBundleFolders {
public:
    /// Blocks.
    [[nodiscard]] bool isMissing(const QString& root, const CatalogEntry& entry);

private:
    /// A bundle's well-formed folder to the folder with blanks where it was found instead.
    QHash<QString, QString> _withBlanks;
};

} // namespace orvel
