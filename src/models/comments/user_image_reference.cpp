/*
 * Matches and stores images attached to reference items, gives the ids that a passage's pictures
 * are filed and looked up under, and settles which of two labels holds.
 */
#include "models/comments/user_image_reference.h"

#include "utils/json_record.h"

namespace orvel {

bool UserImageReference::isSameReference(const UserImageReference& other) const {
    // The reference id and the label's time are left out, so one image attached to two items of a
    // project matches.
    return projectId == other.projectId && image.isSameImage(other.image);
}

Json UserImageReference::toJson() const {
    return JsonWriter()
        .set("projectId", projectId)
        .set("referenceId", referenceId)
        .set("image", image)
        .setIfPresent("labelUpdatedAt", labelUpdatedAt)
        .take();
}

UserImageReference UserImageReference::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .projectId = in.get<QString>("projectId"),
        .referenceId = in.get<QString>("referenceId"),
        .image = ImageAsset::fromJson(in.object("image").json()),
        .labelUpdatedAt = in.tryGet<Timestamp>("labelUpdatedAt"),
    };
}

QString passageImageReferenceId(const QString& indexReference, const QString& passageId) {
    return indexReference.isEmpty() ? passageId : indexReference;
}

QStringList passageImageReferenceIds(const QString& indexReference, const QString& passageId) {
    if (!indexReference.isEmpty()) {
        return {indexReference};
    }
    return {passageId, QString()};
}

UserImageReference labelWinner(const UserImageReference& first, const UserImageReference& second) {
    // With equal labels the first is returned even when the second is dated later.
    if (first.image.label == second.image.label) {
        return first;
    }
    // An empty time orders below any other, so a dated first label holds against an undated
    // second, while an undated first gives way even to another undated one. Equal times keep the
    // first.
    return !first.labelUpdatedAt || second.labelUpdatedAt > first.labelUpdatedAt ? second : first;
}

} // namespace orvel
