/*
 * Lists, counts, maps and trims the media paths that one comment carries, so that its voice note
 * and its pictures are handled in one go. No state is kept: the two functions that change a
 * comment take it by value and hand back the changed copy.
 */
#include "providers/comments/comment_files.h"

#include <QFileInfo>

#include <algorithm>

namespace orvel {

QStringList audioPathsOf(const RefineComment& comment) {
    return comment.isAudio() ? QStringList{*comment.audioPath} : QStringList();
}

QStringList imagePathsOf(const RefineComment& comment) {
    QStringList paths;
    std::ranges::transform(comment.images, std::back_inserter(paths), &ImageAsset::path);
    return paths;
}

void countMedia(MediaIndex& media, const RefineComment& comment,
                void (MediaIndex::*count)(MediaKind, const QString&)) {
    if (comment.isAudio()) {
        (media.*count)(MediaKind::audio, *comment.audioPath);
    }
    for (const ImageAsset& image : comment.images) {
        (media.*count)(MediaKind::image, image.path);
    }
}

RefineComment withMappedPaths(RefineComment comment, QString (*map)(const QString&, const QString&),
                              const QString& supportFolder) {
    // Tests the path itself rather than isAudio(), so a path that does not count as audio is
    // mapped too.
    if (comment.audioPath) {
        comment.audioPath = map(*comment.audioPath, supportFolder);
    }
    for (ImageAsset& image : comment.images) {
        image.path = map(image.path, supportFolder);
    }
    return comment;
}

RefineComment withoutMissingAudio(RefineComment comment) {
    if (comment.isAudio() && !QFileInfo::exists(*comment.audioPath)) {
        comment.audioPath.reset();
        comment.audioDurationMs = 0;
    }
    return comment;
}

} // namespace orvel
