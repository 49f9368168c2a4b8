#pragma once

#include "models/content/catalog_entry.h"

// A page for a computer with internet: every downloadable entry of the catalogue with direct links
// to its bundle and audio pack, grouped by language and book, with a filter, a search, selection,
// a spaced-out download of the selection and the list of links for a download manager. It stands
// alone and works offline once written.

namespace orvel {

class AppLocalizations;

/// The page's text. Content for use inside the application only is left out, and only http and
/// https addresses are written.
[[nodiscard]] QString buildDownloadLinksHtml(const QList<CatalogEntry>& entries,
                                             const AppLocalizations& l10n, bool rightToLeft,
                                             const QString& uiLanguage);

/// The label with everything but letters, digits, "_" and "-" made "-", then ".html".
[[nodiscard]] QString buildDownloadLinksFileName(const QString& label);

} // namespace orvel
