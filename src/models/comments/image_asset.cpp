/*
 * Writes an image's record to JSON and reads it back, leaving out an empty label and measures that
 * are not above zero.
 */
#include "models/comments/image_asset.h"

#include "utils/json_record.h"

namespace orvel {

Json ImageAsset::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("path", path)
        .setIfNotEmpty("label", label)
        .setIf(width > 0, "width", width)
        .setIf(height > 0, "height", height)
        .setIf(byteSize > 0, "byteSize", byteSize)
        .take();
}

ImageAsset ImageAsset::fromJson(const Json& json) {
    const JsonReader in(json);
    // Reading the same record without an id twice gives two images that `isSameImage` tells apart.
    return {
        .id = in.idOrNew("id"),
        .path = in.get<QString>("path"),
        .label = in.get<QString>("label"),
        .width = in.boundedInt("width"),
        .height = in.boundedInt("height"),
        .byteSize = in.get<qint64>("byteSize"),
    };
}

} // namespace orvel
