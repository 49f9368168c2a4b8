#pragma once

#include "services/get_content/content_index.h"

namespace orvel {

/// One section of the resource list: the content of one category in one language and, for Bible
/// text, from one source.
struct ContentSection {
    /// The category's key and the language, and for Bible text the source: "bibles_eng_name:web".
    QString id;
    QString categoryKey;
    QString label;
    /// In the order of the list given.
    QList<const IndexedEntry*> entries;
    /// Those of a book, by book number.
    QList<const IndexedEntry*> books;
    /// The first section of the category that the page was opened on.
    bool isAnchor = false;
    /// Whether its label and its place among its neighbours hang only on its category, language
    /// and source, and not on which of its entries there are, so that a search may narrow it in
    /// place.
    bool keepsShapeWhenNarrowed = true;

    [[nodiscard]] bool isExpandable() const { return !books.isEmpty(); }
};

struct ContentSectionOptions {
    /// Its sections come first.
    QString contentLanguage;
    std::optional<ContentType> anchorCategory;
};

/// The sections of every category, in the categories' order. Entries of a kind that no category
/// takes are left out.
[[nodiscard]] QList<ContentSection> buildContentSections(const QList<const IndexedEntry*>& entries,
                                                         const AppLocalizations& l10n,
                                                         const ContentSectionOptions& options);

/// The sections as `buildContentSections` makes them of only the entries that `keep` holds: the
/// same sections in the same order, narrowed, without those left empty. None when some section's
/// label or place hangs on which of its entries remain; those must be built again.
[[nodiscard]] std::optional<QList<ContentSection>>
narrowContentSections(const QList<ContentSection>& sections,
                      const std::function<bool(const IndexedEntry&)>& keep);

/// Whether a category of the resource list takes content of this kind.
[[nodiscard]] bool isListedContentType(ContentType type);

/// What groups Bible text by source: its name, else its local name, abbreviation, publisher or id.
[[nodiscard]] QString bundleSourceGroupKey(const CatalogEntry& entry);

} // namespace orvel
