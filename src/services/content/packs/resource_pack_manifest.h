#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// A resource pack carries installed bundles and the media they name from one install to another
// without a network: a ZIP with "pack.json", a "bundles/" tree laid out like "content_bundles",
// and a "media/" folder.

namespace orvel {

inline constexpr QStringView resourcePackFormat = u"orvel-resource-pack";
inline constexpr int resourcePackVersion = 1;
inline constexpr QStringView resourcePackManifestName = u"pack.json";

struct ResourcePackMedia {
    QString url;
    /// "media/" and the file's name.
    QString file;
    /// Lower-case hexadecimal SHA-256; empty when the pack gives none.
    QString checksum;
    qint64 sizeBytes = 0;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a value of the wrong type, or a number that no 64-bit integer holds.
    [[nodiscard]] static ResourcePackMedia fromJson(const Json& json);
    bool operator==(const ResourcePackMedia&) const = default;
};

struct ResourcePackResource {
    QString catalogId;
    QString publisher;
    QString languageCode;
    /// From `lowestBundleBookNumber` to `highestBundleBookNumber`: any other number makes the
    /// manifest unreadable, since its bundle would have a folder of no book.
    qint64 bookNumber = 0;
    QString contentType;
    QString version;
    QList<ResourcePackMedia> media;

    /// As `resourcePackBundleRoot` gives it.
    [[nodiscard]] QString bundleRoot() const;
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ResourcePackResource fromJson(const Json& json);
    bool operator==(const ResourcePackResource&) const = default;
};

struct ResourcePackManifest {
    QString format;
    qint64 version = 0;
    QString createdAt;
    QString appVersion;
    QList<ResourcePackResource> resources;

    [[nodiscard]] bool isValidFormat() const;
    [[nodiscard]] Json toJson() const;
    /// None for text that is no JSON object or holds a value of the wrong type.
    [[nodiscard]] static std::optional<ResourcePackManifest> tryParse(QByteArrayView utf8);
    bool operator==(const ResourcePackManifest&) const = default;
};

/// "bundles/PUBLISHER/LANGUAGE/BOOK", the publisher lower-cased: where a pack holds the files of
/// the bundle that an install would place at that publisher, language and book.
[[nodiscard]] QString resourcePackBundleRoot(const QString& publisher, const QString& languageCode,
                                             qint64 bookNumber);

/// Whether the normalised entry name is the root or lies below it. Exact, case and all.
[[nodiscard]] bool isResourcePackEntryUnder(const QString& entryName, const QString& root);

} // namespace orvel
