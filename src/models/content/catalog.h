#pragma once

#include "models/content/catalog_entry.h"
#include "utils/ordered_map.h"

namespace orvel {

/// The newest release of the application for one platform.
struct AppRelease {
    QString latestVersion;
    /// The page or file that the update opens.
    QString url;

    [[nodiscard]] static AppRelease fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;

    bool operator==(const AppRelease&) const = default;
};

/// The platform whose releases this build offers.
inline constexpr QStringView appReleasePlatformKey = u"windows";

/// The catalogue document.
struct Catalog {
    qint64 version = 1;
    QString updated;
    QList<CatalogEntry> bundles;
    OrderedMap<QString, AppRelease> appReleases;

    /// Throws `JsonError` when the document is not an object or a member has the wrong type.
    [[nodiscard]] static Catalog fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;

    bool operator==(const Catalog&) const = default;
};

/// The state of a catalogue entry on this device.
enum class BundleStatus { available, installed, updateAvailable };

} // namespace orvel
