#pragma once

#include "models/content/catalog_entry.h"

// The names under which content is shown: which translation or publisher it comes from, what kind
// of content it is, and what it mainly delivers.

namespace orvel {

class AppLocalizations;

/// What a bundle mainly brings to the device, which picks its icon and its download column.
enum class BundleArtifactKind { text, images, video, audio };

[[nodiscard]] QString bundleTypeName(ContentType type, const AppLocalizations& l10n);
[[nodiscard]] BundleArtifactKind primaryArtifactKind(ContentType type);

/// The display name of a publisher or translation code, when the build names one; else the code.
[[nodiscard]] QString expandPublisherCode(const QString& code);

/// A name that the catalogue gives, as a label shows it beside other text: on one line, and
/// without the embeddings, overrides and isolates that could turn that text around.
[[nodiscard]] QString catalogueNameShown(QStringView name);

/// The translation or publisher that an entry comes from, as readers of `uiLanguage` know it.
[[nodiscard]] QString displayBundleSource(const CatalogEntry& entry, const QString& uiLanguage);
/// "Source — Type", or either alone when the other is empty.
[[nodiscard]] QString bundleSourceCombined(const QString& source, const QString& typeName);
/// The source alone for Bible text, whose kind goes without saying; else with the type's name.
[[nodiscard]] QString bundleSourceWithType(const CatalogEntry& entry, const AppLocalizations& l10n,
                                           const QString& uiLanguage);

} // namespace orvel
