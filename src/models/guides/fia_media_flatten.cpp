#include "models/guides/fia_media_flatten.h"

#include <QSet>

namespace orvel {

QList<FiaPreviewItem> flattenFiaPreviewItems(const QList<FiaPericope>& pericopes) {
    QList<FiaPreviewItem> items;
    QSet<QString> taken;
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
    for (const FiaPericope& pericope : pericopes) {
        take(pericope.maps, true);
    }
    for (const FiaPericope& pericope : pericopes) {
        take(pericope.images, false);
    }
    return items;
}

QList<FiaVideoItem> flattenFiaVideos(const QList<FiaPericope>& pericopes) {
    QList<FiaVideoItem> videos;
    QSet<QString> taken;
    for (const FiaPericope& pericope : pericopes) {
        for (const FiaVideoItem& video : pericope.videos) {
            const QString address = video.videoUrl.trimmed();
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

QList<FiaKeyTermEntry> flattenFiaKeyTerms(const QList<FiaPericope>& pericopes) {
    QList<FiaKeyTermEntry> terms;
    QSet<QString> taken;
    for (const FiaPericope& pericope : pericopes) {
        for (const QString& written : pericope.keyTerms) {
            const QString name = written.trimmed();
            if (name.isEmpty()) {
                continue;
            }
            const QString identity = pericope.language.toLower() + u':' + name.toLower();
            if (!taken.contains(identity)) {
                taken.insert(identity);
                terms.append({.language = pericope.language, .name = name});
            }
        }
    }
    return terms;
}

} // namespace orvel
