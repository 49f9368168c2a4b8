#pragma once

#include "models/content/catalog_entry.h"
#include "views/kit/ui.h"

#include <memory>

namespace orvel {

class ContentRemoval;
class ContentTransfers;

/// The sheet of one entry or one section: export, remove, remove audio, remove media, as far as
/// the entries offer them. Shows nothing when they offer none.
void showRemoveEntriesSheet(Ui ui, QWidget* page, const std::shared_ptr<ContentRemoval>& removal,
                            const std::shared_ptr<ContentTransfers>& transfers,
                            const QList<CatalogEntry>& entries, const QString& title);

} // namespace orvel
