/*
 * Converts a collection to and from JSON and text, and derives its colour from its id, so that the
 * colour needs no storing.
 */
#include "models/projects/collection.h"

#include "models/projects/project_palette.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {

QColor Collection::color() const {
    quint32 hash = 0;
    for (const QChar unit : id) {
        // The mask keeps 31 bits, so the hash stays in the positive range of an int. For the id
        // "ab", 97 * 31 + 98 = 3105, and 3105 % 12 picks colour 9. Changing this formula or the
        // palette size would recolour existing collections.
        hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFF;
    }
    return projectPaletteColor(static_cast<int>(hash % projectPaletteSize));
}

QString Collection::toString() const {
    return u"Collection(id: %1, name: %2, projectIds: [%3], projectType: %4)"_s.arg(
        id, name, projectIds.join(u", "), codeOf(projectType));
}

Json Collection::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("name", name)
        .set("projectIds", projectIds)
        .set("projectType", codeOf(projectType))
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .take();
}

Collection Collection::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .id = in.idOrNew("id"),
        .name = in.get<QString>("name"),
        .projectIds = in.get<QStringList>("projectIds"),
        .projectType = projectTypeFromCode(in.get<QString>("projectType")),
        .createdAt = in.timeOrNow("createdAt"),
        .updatedAt = in.timeOrNow("updatedAt"),
    };
}

} // namespace orvel
