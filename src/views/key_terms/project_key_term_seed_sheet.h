#pragma once

#include "models/content/catalog_entry.h"
#include "utils/task.h"
#include "views/key_terms/key_terms_context.h"

#include <optional>

namespace orvel {

struct ProjectKeyTermSeedSheetOptions {
    /// Adds the terms of an installed glossary to the project, and gives the message to show.
    std::function<QCoro::Task<std::optional<QString>>(CatalogEntry)> applyGlossary;
    /// The installed content bundles, without their sizes.
    std::function<QCoro::Task<QList<CatalogEntry>>()> listInstalledEntries;
    /// The passage that a term made by hand applies to.
    std::optional<QString> passageInView;
    /// The project the sheet is opened for; adding stops when another becomes active.
    QString projectId;
};

/// Lists every term that the installed study content offers, to tick and add in one step, the
/// installed glossaries to add whole, and a way to add a term by hand or to get resources. Ends
/// once the sheet, or the editor it led to, has closed.
QCoro::Task<> showProjectKeyTermSeedSheet(const KeyTermsContext& app,
                                          ProjectKeyTermSeedSheetOptions options);

} // namespace orvel
