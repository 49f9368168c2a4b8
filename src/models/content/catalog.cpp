/*
 * Reads and writes the catalogue document, with its bundles in their listed order and its releases
 * keyed by platform. Bundles are read strictly, so one that throws ends the whole reading, while a
 * release that is not an object is passed over and the others are kept.
 */
#include "models/content/catalog.h"

#include "utils/json_record.h"

namespace orvel {

AppRelease AppRelease::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {.latestVersion = reader.lenient<QString>("latestVersion"),
            .url = reader.lenient<QString>("url")};
}

Json AppRelease::toJson() const {
    return JsonWriter().set("latestVersion", latestVersion).set("url", url).take();
}

Catalog Catalog::fromJson(const Json& json) {
    const JsonReader reader(json);
    Catalog catalog;
    // A document that gives no version counts as version 1.
    catalog.version = reader.get<qint64>("version", 1);
    catalog.updated = reader.get<QString>("updated");
    for (const Json& item : jsonItems(reader.array("bundles"))) {
        catalog.bundles.append(CatalogEntry::fromJson(item));
    }
    if (const Json& releases = reader.raw("appReleases"); releases.is_object()) {
        for (const auto& [platform, release] : jsonMembers(releases)) {
            if (release.is_object()) {
                catalog.appReleases.insert(QString::fromStdString(platform),
                                           AppRelease::fromJson(release));
            }
        }
    }
    return catalog;
}

Json Catalog::toJson() const {
    // An empty set of releases is left out, so a document that came without them is written
    // without the key.
    return JsonWriter()
        .set("version", version)
        .set("updated", updated)
        .set("bundles", bundles)
        .setIf(!appReleases.isEmpty(), "appReleases", appReleases)
        .take();
}

} // namespace orvel
