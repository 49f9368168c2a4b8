/*
 * Merges an incoming copy of a comment into the local one, field by field. The result starts as
 * the local copy, so what is not merged, such as `round`, stays local. Age decides the texts and
 * the voice note, while references are taken whenever the incoming copy has them.
 */
#include "models/comments/comment_merge.h"

namespace orvel {
namespace {

template <typename T>
void takeIfPresent(std::optional<T>& field, const std::optional<T>& incoming) {
    if (incoming) {
        field = incoming;
    }
}

// An empty incoming text never erases a local one, even when it is newer.
void mergeText(QString& text, const QString& incoming, bool incomingIsNewer) {
    if (text.isEmpty() || (incomingIsNewer && !incoming.isEmpty())) {
        text = incoming;
    }
}

OrderedMap<QString, int> mergeReactionCounts(OrderedMap<QString, int> local,
                                             const OrderedMap<QString, int>& incoming) {
    if (local.isEmpty()) {
        return incoming;
    }
    for (const auto& [reaction, count] : incoming) {
        // Takes the higher count, not the sum, so merging the same copy again changes nothing: 2
        // and 3 give 3 each time.
        if (count > local.value(reaction)) {
            local.insert(reaction, count);
        }
    }
    return local;
}

QList<ImageAsset> mergeImages(QList<ImageAsset> local, const QList<ImageAsset>& incoming) {
    if (local.isEmpty()) {
        return incoming;
    }
    for (const ImageAsset& image : incoming) {
        // Images match by id alone; where both copies have one, the local record stays.
        if (std::ranges::count(local, image.id, &ImageAsset::id) == 0) {
            local.append(image);
        }
    }
    return local;
}

} // namespace

CommentMerge mergeRefineComment(const RefineComment& local, const RefineComment& incoming) {
    const bool incomingIsNewer = incoming.createdAt > local.createdAt;
    const bool localIsDated = local.createdAt != unknownTimestamp;
    const bool audioDiffers =
        local.isAudio() && incoming.isAudio() && local.audioPath != incoming.audioPath;
    // The local note stays only if it is dated and the incoming one is undated or older. With
    // equal dates the incoming note wins.
    const bool keepsLocalAudio =
        audioDiffers && localIsDated &&
        (incoming.createdAt == unknownTimestamp || local.createdAt > incoming.createdAt);

    RefineComment merged = local;
    mergeText(merged.authorName, incoming.authorName, incomingIsNewer);
    mergeText(merged.text, incoming.text, incomingIsNewer);
    if (!keepsLocalAudio && incoming.isAudio()) {
        merged.audioPath = incoming.audioPath;
    }
    // Under the same condition as the path, so that a local note that was kept does not get the
    // length of the other one.
    if (!keepsLocalAudio && incoming.audioDurationMs > 0) {
        merged.audioDurationMs = incoming.audioDurationMs;
    }
    takeIfPresent(merged.audioReferenceMs, incoming.audioReferenceMs);
    takeIfPresent(merged.audioReferenceEndMs, incoming.audioReferenceEndMs);
    takeIfPresent(merged.audioReferenceVerseLabel, incoming.audioReferenceVerseLabel);
    takeIfPresent(merged.textReference, incoming.textReference);
    takeIfPresent(merged.textReferenceVerseLabel, incoming.textReferenceVerseLabel);
    if (incomingIsNewer) {
        merged.createdAt = incoming.createdAt;
    }
    merged.authorIsImported |= incoming.authorIsImported;
    merged.reactions = mergeReactionCounts(local.reactions, incoming.reactions);
    merged.images = mergeImages(local.images, incoming.images);

    // With local date 1000 and incoming 2000, the local path is reported as displaced. An undated
    // local note can be replaced too, but then it is not reported, as its age is unknown.
    const bool displaces = audioDiffers && localIsDated && !keepsLocalAudio;
    return {merged, displaces ? *local.audioPath : QString()};
}

} // namespace orvel
