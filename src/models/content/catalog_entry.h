#pragma once

#include "models/content/content_type.h"
#include "models/projects/project_type.h"
#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// The numbers that a bundle's book folder may have: book 0 holds what belongs to no book, -1 and
/// -2 a study guide's images and videos, and numbers beyond the 66 books are other writings. A
/// number outside these is no book.
inline constexpr qint64 lowestBundleBookNumber = -999;
inline constexpr qint64 highestBundleBookNumber = 999;

/// The most bytes, or files, that one bundle, pack or cached file is taken to hold: sizes are
/// summed over whole catalogues and caches, and a larger count from outside is no size.
inline constexpr qint64 highestContentByteCount = qint64(1) << 40;

/// Empty, ".", "..", or holding "/", "\" or ":": a name that would not stay one folder of the
/// bundles' tree. Nothing is trimmed first.
[[nodiscard]] bool isUnsafeBundleFolderName(QStringView name);

/// One downloadable content bundle of the catalogue. Installed bundles are described by the same
/// record, read from their manifests.
struct CatalogEntry {
    QString id;
    ContentType contentType = ContentType::unknown;
    /// The first folder level of an installed bundle.
    QString publisher;
    QString translationName;
    QString translationNameLocal;
    QString translationAbbreviation;
    QString basedOn;
    /// The second folder level.
    QString languageCode;
    QString languageName;
    QString bookCode;
    /// The third folder level, from `lowestBundleBookNumber` to `highestBundleBookNumber`.
    qint64 bookNumber = 0;
    QString bookName;
    QString version;
    /// Of the bundle's ZIP.
    qint64 sizeBytes = 0;
    qint64 audioSizeBytes = 0;
    qint64 audioFileCount = 0;
    QString audioPackUrl;
    qint64 audioPackSizeBytes = 0;
    QString url;
    /// The SHA-256 of the ZIP, perhaps behind "sha256:"; anything else means no check.
    QString checksum;
    QString license;
    QString copyright;
    QList<ProjectType> projectTypes;
    QString minClientVersion;
    QString usageRestriction;

    /// Throws `JsonError` for a value of a type that its key does not allow.
    [[nodiscard]] static CatalogEntry fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] bool supportsProjectType(ProjectType type) const;
    [[nodiscard]] bool isAppOnly() const;
    /// The id and version that say whether the user has seen this entry.
    [[nodiscard]] QString signature() const;

    [[nodiscard]] QString displayTranslationName() const;
    [[nodiscard]] QString displayTranslationNameForUiLanguage(const QString& uiLanguage) const;
    [[nodiscard]] QString displayLanguage() const;
    [[nodiscard]] QStringList searchableTranslationNames() const;

    bool operator==(const CatalogEntry&) const = default;
};

} // namespace orvel
