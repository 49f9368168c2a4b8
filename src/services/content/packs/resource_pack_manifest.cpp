#include "services/content/packs/resource_pack_manifest.h"

#include "models/content/catalog_entry.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"

namespace orvel {
namespace {

QString text(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_string()) {
        throw JsonError(std::string("Not text: ") + key);
    }
    return QString::fromStdString(found->get<std::string>());
}

/// Any number, truncated to an integer; what falls outside the range is malformed like a value of
/// the wrong type.
qint64 number(const Json& object, const char* key, qint64 lowest = LLONG_MIN,
              qint64 highest = LLONG_MAX) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return 0;
    }
    if (!found->is_number()) {
        throw JsonError(std::string("Not a number: ") + key);
    }
    const auto value = readOutsideInteger(
        *found,
        {.lowest = lowest, .highest = highest, .truncatesFractions = true, .readsText = false});
    if (!value) {
        throw JsonError(std::string("Out of range: ") + key);
    }
    return *value;
}

template <typename T>
QList<T> objects(const Json& object, const char* key) {
    QList<T> items;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return items;
    }
    if (!found->is_array()) {
        throw JsonError(std::string("Not a list: ") + key);
    }
    for (const Json& item : *found) {
        if (item.is_object()) {
            items.append(T::fromJson(item));
        }
    }
    return items;
}

} // namespace

Json ResourcePackMedia::toJson() const {
    Json json = Json::object();
    json["url"] = url.toStdString();
    json["file"] = file.toStdString();
    if (!checksum.isEmpty()) {
        json["checksum"] = checksum.toStdString();
    }
    json["sizeBytes"] = sizeBytes;
    return json;
}

ResourcePackMedia ResourcePackMedia::fromJson(const Json& json) {
    return {.url = text(json, "url"),
            .file = text(json, "file"),
            .checksum = text(json, "checksum").toLower(),
            .sizeBytes = number(json, "sizeBytes")};
}

QString ResourcePackResource::bundleRoot() const {
    return u"bundles/%1/%2/%3"_s.arg(publisher.toLower(), languageCode).arg(bookNumber);
}

Json ResourcePackResource::toJson() const {
    Json items = Json::array();
    for (const ResourcePackMedia& item : media) {
        items.push_back(item.toJson());
    }
    Json json = Json::object();
    json["catalogId"] = catalogId.toStdString();
    json["publisher"] = publisher.toStdString();
    json["languageCode"] = languageCode.toStdString();
    json["bookNumber"] = bookNumber;
    json["contentType"] = contentType.toStdString();
    json["version"] = version.toStdString();
    json["media"] = std::move(items);
    return json;
}

ResourcePackResource ResourcePackResource::fromJson(const Json& json) {
    return {.catalogId = text(json, "catalogId"),
            .publisher = text(json, "publisher"),
            .languageCode = text(json, "languageCode"),
            .bookNumber =
                number(json, "bookNumber", lowestBundleBookNumber, highestBundleBookNumber),
            .contentType = text(json, "contentType"),
            .version = text(json, "version"),
            .media = objects<ResourcePackMedia>(json, "media")};
}

bool ResourcePackManifest::isValidFormat() const {
    return format == resourcePackFormat && version == resourcePackVersion;
}

Json ResourcePackManifest::toJson() const {
    Json items = Json::array();
    for (const ResourcePackResource& resource : resources) {
        items.push_back(resource.toJson());
    }
    Json json = Json::object();
    json["format"] = format.toStdString();
    json["version"] = version;
    json["createdAt"] = createdAt.toStdString();
    if (!appVersion.isEmpty()) {
        json["appVersion"] = appVersion.toStdString();
    }
    json["resources"] = std::move(items);
    return json;
}

std::optional<ResourcePackManifest> ResourcePackManifest::tryParse(QByteArrayView utf8) {
    const auto json = tryParseJson(utf8);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    try {
        return ResourcePackManifest{.format = text(*json, "format"),
                                    .version = number(*json, "version"),
                                    .createdAt = text(*json, "createdAt"),
                                    .appVersion = text(*json, "appVersion"),
                                    .resources = objects<ResourcePackResource>(*json, "resources")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

bool isResourcePackEntryUnder(const QString& entryName, const QString& root) {
    return entryName == root || entryName.startsWith(root + u'/');
}

} // namespace orvel
