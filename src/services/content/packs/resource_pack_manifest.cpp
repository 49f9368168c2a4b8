/*
 * Reads and writes the manifest of a resource pack as JSON, and works out the folder in which a
 * pack keeps each bundle. Reading starts in `tryParse`, which goes down through the `fromJson` of
 * the resources and their media. A malformed number at any depth throws `JsonError`, which ends as
 * an empty result, so a manifest is read whole or not at all. A successful parse says nothing
 * about format or version: `isValidFormat` is a separate check that the caller has to make.
 */
#include "services/content/packs/resource_pack_manifest.h"

#include "models/content/catalog_entry.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

/// Any number, truncated to an integer; what falls outside the range is malformed like a value of
/// the wrong type.
qint64 number(const JsonReader& reader, JsonReader::Key key, qint64 lowest = LLONG_MIN,
              qint64 highest = LLONG_MAX) {
    const Json& value = reader.raw(key);
    // Null counts as 0 and returns before the range is applied.
    if (value.is_null()) {
        return 0;
    }
    if (!value.is_number()) {
        throw JsonError("Not a number: " + std::string(key));
    }
    const auto read = readOutsideInteger(
        value,
        {.lowest = lowest, .highest = highest, .truncatesFractions = true, .readsText = false});
    if (!read) {
        throw JsonError("Out of range: " + std::string(key));
    }
    return *read;
}

/// The elements that are objects, each read as a `T`; the others are passed over.
template <typename T>
QList<T> objects(const JsonReader& reader, JsonReader::Key key) {
    QList<T> items;
    for (const Json& item : reader.array(key)) {
        // Only elements of another type are skipped. An object with a malformed field throws out
        // of `T::fromJson` and ends the whole list, so a damaged entry is not silently lost.
        if (item.is_object()) {
            items.append(T::fromJson(item));
        }
    }
    return items;
}

} // namespace

Json ResourcePackMedia::toJson() const {
    return JsonWriter()
        .set("url", url)
        .set("file", file)
        .setIfNotEmpty("checksum", checksum)
        .set("sizeBytes", sizeBytes)
        .take();
}

ResourcePackMedia ResourcePackMedia::fromJson(const Json& json) {
    const JsonReader reader(json);
    // The checksum is lower-cased here, so that "AB12" in a pack equals a digest written as
    // "ab12".
    return {.url = reader.get<QString>("url"),
            .file = reader.get<QString>("file"),
            .checksum = reader.get<QString>("checksum").toLower(),
            .sizeBytes = number(reader, "sizeBytes")};
}

// "ABC", "en" and 40 give "bundles/abc/en/40". The language keeps its case, which matters because
// `isResourcePackEntryUnder` compares exactly.
QString resourcePackBundleRoot(const QString& publisher, const QString& languageCode,
                               qint64 bookNumber) {
    // In one pass: a second `arg` would fill a "%1" that the publisher or language holds.
    return u"bundles/%1/%2/%3"_s.arg(publisher.toLower(), languageCode,
                                     QString::number(bookNumber));
}

QString ResourcePackResource::bundleRoot() const {
    return resourcePackBundleRoot(publisher, languageCode, bookNumber);
}

Json ResourcePackResource::toJson() const {
    return JsonWriter()
        .set("catalogId", catalogId)
        .set("publisher", publisher)
        .set("languageCode", languageCode)
        .set("bookNumber", bookNumber)
        .set("contentType", contentType)
        .set("version", version)
        .set("media", media)
        .take();
}

ResourcePackResource ResourcePackResource::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {.catalogId = reader.get<QString>("catalogId"),
            .publisher = reader.get<QString>("publisher"),
            .languageCode = reader.get<QString>("languageCode"),
            .bookNumber =
                number(reader, "bookNumber", lowestBundleBookNumber, highestBundleBookNumber),
            .contentType = reader.get<QString>("contentType"),
            .version = reader.get<QString>("version"),
            .media = objects<ResourcePackMedia>(reader, "media")};
}

bool ResourcePackManifest::isValidFormat() const {
    // Equality, not a minimum: a manifest of version 2 is refused, even though `tryParse` reads
    // it.
    return format == resourcePackFormat && version == resourcePackVersion;
}

Json ResourcePackManifest::toJson() const {
    return JsonWriter()
        .set("format", format)
        .set("version", version)
        .set("createdAt", createdAt)
        .setIfNotEmpty("appVersion", appVersion)
        .set("resources", resources)
        .take();
}

std::optional<ResourcePackManifest> ResourcePackManifest::tryParse(QByteArrayView utf8) {
    const auto json = tryParseJson(utf8);
    // An array or a bare string can be valid JSON too, but has no keys to read the fields by.
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    try {
        const JsonReader reader(*json);
        return ResourcePackManifest{.format = reader.get<QString>("format"),
                                    .version = number(reader, "version"),
                                    .createdAt = reader.get<QString>("createdAt"),
                                    .appVersion = reader.get<QString>("appVersion"),
                                    .resources =
                                        objects<ResourcePackResource>(reader, "resources")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

bool isResourcePackEntryUnder(const QString& entryName, const QString& root) {
    // The added slash keeps book 4 from claiming the files of book 40: "bundles/abc/en/40/x"
    // starts with "bundles/abc/en/4" but not with "bundles/abc/en/4/".
    return entryName == root || entryName.startsWith(root + u'/');
}

} // namespace orvel
