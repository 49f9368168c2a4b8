/*
 * Decides which entries are busy and which may be removed; the section's list applies the same
 * check as a single entry, so the two agree.
 */
#include "services/get_content/content_activity.h"

#include "services/get_content/content_sections.h"

namespace orvel {

bool isMediaContent(ContentType type) {
    return type == ContentType::images || type == ContentType::videos;
}

// Without an `activity` nothing counts as busy. Progress is tested for being present, not for its
// value, so a download at 0.0 is busy.
bool isEntryBusy(const IndexedEntry& entry, const ContentActivity* activity) {
    return activity && activity->hasWorkUnderWay() &&
           (activity->downloadProgress(entry.entry.id) || activity->isAudioBusy(entry.entry));
}

bool isEntryRemovable(const IndexedEntry& entry, const ContentActivity* activity) {
    return !isEntryBusy(entry, activity) &&
           (entry.onDevice || isMediaContent(entry.entry.contentType));
}

QList<CatalogEntry> removableEntries(const ContentSection& section,
                                     const ContentActivity* activity) {
    QList<CatalogEntry> removable;
    for (const IndexedEntry* entry : section.entries) {
        if (isEntryRemovable(*entry, activity)) {
            removable.append(entry->entry);
        }
    }
    return removable;
}

} // namespace orvel
