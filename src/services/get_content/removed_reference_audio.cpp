/*
 * Decides which audio references point into removed content and drops their state from the store.
 * Removed entries are first narrowed to those whose references no kept entry still serves; the
 * rest are compared with the available references, by ids parsed from the reference or, for source
 * recordings, by file path. Matching keys are gathered in a set and handed over in one call, so
 * the store is changed only after the comparison ends.
 */
#include "services/get_content/removed_reference_audio.h"

#include "models/references/reference_audio.h"
#include "providers/selection/reference_audio_store.h"
#include "utils/literals.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

/// Notes ids are "language:BBxxx", the book number padded to two digits.
bool matchesRemovedNotes(const ReferenceAudio& reference, const CatalogEntry& entry,
                         ReferenceKind type) {
    if (reference.type != type) {
        return false;
    }
    // Book 7 gives the prefix "07", so for language "en" the id "en:07012" matches and "en:70012"
    // does not.
    const QStringList parts = reference.sourceId.split(u':');
    return parts.size() >= 2 && parts[0] == entry.languageCode &&
           parts[1].startsWith(u"%1"_s.arg(entry.bookNumber, 2, 10, QChar(u'0')));
}

} // namespace

bool matchesRemovedReferenceAudio(const CatalogEntry& entry, const ReferenceAudio& reference,
                                  const std::optional<QString>& bundleFolder) {
    switch (entry.contentType) {
    case ContentType::bibleText:
        return reference.isScripture() &&
               reference.sourceId.compare(entry.publisher, Qt::CaseInsensitive) == 0;
    case ContentType::studyGuide: {
        if (!reference.isFiaStep()) {
            return false;
        }
        // Three parts are required though only two are compared. The dash ends the book code:
        // "MRK" becomes "mrk-", so a longer code starting with the same letters does not match.
        const QStringList parts = reference.sourceId.split(u':');
        return parts.size() >= 3 && parts[0] == entry.languageCode &&
               parts[1].startsWith(entry.bookCode.toLower() + u'-');
    }
    case ContentType::translatorNotes:
        return matchesRemovedNotes(reference, entry, ReferenceKind::otn);
    case ContentType::translationNotes:
        return matchesRemovedNotes(reference, entry, ReferenceKind::translationNotes);
    case ContentType::sourceRecordings:
        // The one case that reads the folder; when that is unknown, nothing matches and the
        // reference stays.
        return reference.isSource() && isAudioWithinBundle(reference.audioUrl, bundleFolder);
    default:
        return false;
    }
}

bool isAudioWithinBundle(const std::optional<QString>& audioPath,
                         const std::optional<QString>& folder) {
    if (!audioPath || !folder || audioPath->isEmpty() || folder->isEmpty()) {
        return false;
    }
    // Both paths get the same separators and lose "..", doubled and trailing slashes, so they can
    // be compared as text; links on the disk are not followed.
    const QString audio = QDir::cleanPath(QDir::fromNativeSeparators(*audioPath));
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(*folder));
    // Root "/a/b" takes in "/a/b/c.mp3" but not "/a/bc/d.mp3", which a prefix test without the
    // slash would accept.
    return audio == root || audio.startsWith(root + u'/');
}

void forgetRemovedReferenceAudio(ReferenceAudioStore& references,
                                 const QList<CatalogEntry>& removed,
                                 const QHash<QString, QString>& folders,
                                 const QList<CatalogEntry>& kept) {
    // A scripture reference stands for a whole translation, which a book of it left on the
    // device still serves.
    QList<CatalogEntry> gone;
    for (const CatalogEntry& entry : removed) {
        // Only scripture consults the kept entries; other types go straight to `gone`.
        if (entry.contentType != ContentType::bibleText ||
            std::ranges::none_of(kept, [&entry](const CatalogEntry& other) {
                return other.contentType == ContentType::bibleText &&
                       other.publisher.compare(entry.publisher, Qt::CaseInsensitive) == 0;
            })) {
            gone.append(entry);
        }
    }
    QSet<QString> keys;
    for (const ReferenceAudio& reference : references.availableReferenceAudios()) {
        for (const CatalogEntry& entry : gone) {
            const auto folder = folders.constFind(entry.id);
            if (matchesRemovedReferenceAudio(entry, reference,
                                             folder == folders.cend() ? std::nullopt
                                                                      : std::optional(*folder))) {
                keys.insert(reference.key());
                break;
            }
        }
    }
    if (!keys.isEmpty()) {
        references.removeReferenceAudioStateWhere(
            [keys](const ReferenceAudio& reference) { return keys.contains(reference.key()); },
            keys);
    }
}

} // namespace orvel
