#pragma once

#include "models/content/catalog_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

struct ContentSection;
struct IndexedEntry;

/// What is under way for the list's entries. The list asks it on every change and repaints the
/// rows whose answers changed.
class ContentActivity {
public:
    virtual ~ContentActivity() = default;

    /// False when nothing at all downloads or installs, so that nothing below need be asked.
    [[nodiscard]] virtual bool hasWorkUnderWay() const { return true; }
    /// Present while the entry's bundle downloads.
    [[nodiscard]] virtual std::optional<double> downloadProgress(const QString& entryId) const = 0;
    /// A download of every entry of the section runs.
    [[nodiscard]] virtual bool isSectionRunning(const QString& sectionId) const = 0;
    /// That run stops after its current entry.
    [[nodiscard]] virtual bool isSectionPaused(const QString& sectionId) const = 0;
    [[nodiscard]] virtual bool isSectionAudioRunning(const QString& sectionId) const = 0;
    /// The entry's audio is being prepared or downloaded.
    [[nodiscard]] virtual bool isAudioBusy(const CatalogEntry& entry) const = 0;
    /// Of the entry's audio download, while one runs.
    [[nodiscard]] virtual std::optional<double> audioProgress(const QString& entryId) const = 0;
    [[nodiscard]] virtual bool isAudioFullyCached(const QString& entryId) const = 0;
    /// Whether a media cache serves book audio at all.
    [[nodiscard]] virtual bool hasMediaCache() const = 0;
};

/// Pictures and films, whose media may be cached whether their entry is on the device or not.
[[nodiscard]] bool isMediaContent(ContentType type);
/// Whether an entry is busy downloading its text or audio, when it cannot be removed.
[[nodiscard]] bool isEntryBusy(const IndexedEntry& entry, const ContentActivity* activity);
/// Whether the removal sheet may offer it: idle, and on the device or of media that may be cached.
[[nodiscard]] bool isEntryRemovable(const IndexedEntry& entry, const ContentActivity* activity);
/// The entries of the section that the removal sheet may offer.
[[nodiscard]] QList<CatalogEntry> removableEntries(const ContentSection& section,
                                                   const ContentActivity* activity);

} // namespace orvel
