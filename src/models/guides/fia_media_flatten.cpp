/*
 * Groups study guide passages by language, and gathers their media and key terms into flat lists
 * without repeats. The grouping yields pointers into the caller's list, and the flattening
 * functions take such pointers, so that list must stay alive and unchanged while they are used.
 * Each flattening keeps its own set of what it has taken, so repeats are dropped across passages
 * and not just within one.
 */
#include "models/guides/fia_media_flatten.h"

#include <QHash>
#include <QSet>

namespace orvel {

QList<FiaLanguagePericopes> fiaPericopesByLanguage(const QList<FiaPericope>& pericopes) {
    QList<FiaLanguagePericopes> languages;
    // Holds each language's position in the result, which stays valid when appending moves the
    // elements.
    QHash<QString, qsizetype> places;
    for (const FiaPericope& pericope : pericopes) {
        // Languages are compared exactly here, so "en" and "EN" form two groups, although key
        // terms treat them as one.
        auto place = places.constFind(pericope.language);
        if (place == places.cend()) {
            place = places.insert(pericope.language, languages.size());
            languages.append({.language = pericope.language});
        }
        languages[*place].pericopes.append(&pericope);
    }
    return languages;
}

QList<FiaPreviewItem> flattenFiaPreviewItems(const FiaPericopeRefs& pericopes) {
    QList<FiaPreviewItem> items;
    QSet<QString> taken;
    // Both passes below share the set of taken addresses. An address is trimmed before the test,
    // so copies that differ only in outer blanks count as one, and the first one's title is kept.
    const auto take = [&](const QList<FiaMediaItem>& media, bool isMap) {
        for (const FiaMediaItem& item : media) {
            const QString address = item.imageUrl.trimmed();
            if (address.isEmpty() || taken.contains(address)) {
                continue;
            }
            taken.insert(address);
            items.append({.isMap = isMap, .item = {.title = item.title, .imageUrl = address}});
        }
    };
    // All maps go before any image: an image in the first passage gives way to a map with the same
    // address in the last.
    for (const FiaPericope* pericope : pericopes) {
        take(pericope->maps, true);
    }
    for (const FiaPericope* pericope : pericopes) {
        take(pericope->images, false);
    }
    return items;
}

QList<FiaVideoItem> flattenFiaVideos(const FiaPericopeRefs& pericopes) {
    QList<FiaVideoItem> videos;
    QSet<QString> taken;
    for (const FiaPericope* pericope : pericopes) {
        for (const FiaVideoItem& video : pericope->videos) {
            const QString address = video.videoUrl.trimmed();
            // The video's address alone decides; a repeat is dropped even if its title or
            // thumbnail differs.
            if (address.isEmpty() || taken.contains(address)) {
                continue;
            }
            taken.insert(address);
            videos.append({.title = video.title,
                           .thumbnailUrl = video.thumbnailUrl.trimmed(),
                           .videoUrl = address,
                           .durationSeconds = video.durationSeconds});
        }
    }
    return videos;
}

QList<FiaKeyTermEntry> flattenFiaKeyTerms(const FiaPericopeRefs& pericopes) {
    QList<FiaKeyTermEntry> terms;
    QSet<QString> taken;
    for (const FiaPericope* pericope : pericopes) {
        for (const QString& written : pericope->keyTerms) {
            const QString name = written.trimmed();
            if (name.isEmpty()) {
                continue;
            }
            // Lower case serves only for comparing: "Grace" in "en" and " grace" in "EN" both give
            // "en:grace", and the entry keeps "Grace" and "en" if they came first.
            const QString identity = pericope->language.toLower() + u':' + name.toLower();
            if (!taken.contains(identity)) {
                taken.insert(identity);
                terms.append({.language = pericope->language, .name = name});
            }
        }
    }
    return terms;
}

} // namespace orvel
