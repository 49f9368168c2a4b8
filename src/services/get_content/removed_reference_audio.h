#pragma once

#include "models/content/catalog_entry.h"

#include <QHash>

#include <optional>

namespace orvel {

class ReferenceAudioStore;
struct ReferenceAudio;

/// Whether a reference points into the removed entry, whose folder was `bundleFolder`.
[[nodiscard]] bool matchesRemovedReferenceAudio(const CatalogEntry& entry,
                                                const ReferenceAudio& reference,
                                                const std::optional<QString>& bundleFolder);
/// Whether the path is the folder or lies inside it.
[[nodiscard]] bool isAudioWithinBundle(const std::optional<QString>& audioPath,
                                       const std::optional<QString>& folder);
/// Forgets the references, pins and choices that point into removed entries. `folders` holds the
/// removed bundles' folders by entry id; `kept` the installed entries that stay, of which a book of
/// a translation keeps the translation's references.
void forgetRemovedReferenceAudio(ReferenceAudioStore& references,
                                 const QList<CatalogEntry>& removed,
                                 const QHash<QString, QString>& folders,
                                 const QList<CatalogEntry>& kept);

} // namespace orvel
