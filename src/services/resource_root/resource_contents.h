#pragma once

#include "utils/task.h"

#include <QFileInfo>
#include <QString>

#include <array>
#include <optional>

// What a resource root holds. Anything else in it is not content. No walk follows a link.

namespace orvel {

inline constexpr QStringView contentBundlesFolder = u"content_bundles";
inline constexpr QStringView contentCacheFolder = u"content_cache";
inline constexpr QStringView catalogDownloadsFolder = u"catalog_downloads";

/// Both lists are in the order in which a root is measured, copied and cleared.
inline constexpr std::array resourceContentFolders{contentBundlesFolder, contentCacheFolder,
                                                   catalogDownloadsFolder};
/// Ends the name of a file that a move of the root is still copying; it takes its own name once
/// it is whole.
inline constexpr QStringView migratingFileSuffix = u".migrating";
inline constexpr std::array<QStringView, 3> regenerableResourceFiles{
    u"catalog_cache.enc", u"catalog_cache.json", u"catalog_cache.enc.tmp"};

/// The entry of that name at the top of the root, unless a link stands in its place: that leads
/// out of the root, as the links inside it do, and what it leads to is no content of the root.
[[nodiscard]] std::optional<QFileInfo> ownRootEntry(const QString& root, QStringView name);

/// Whether the file is a copy of the catalogue, which can be fetched again.
[[nodiscard]] bool isRegenerableResourceRootFile(const QString& relativePath);
/// Whether the file is the cache's list of its copies, or that list staged: a move merges it into
/// the list of the new place rather than copy it.
[[nodiscard]] bool isContentCacheManifestRelative(const QString& relativePath);

/// Whether the bundles or the cache hold a file that is not empty. Blocks.
[[nodiscard]] bool resourceTreesHaveContentSync(const QString& root);
/// The bytes of the content folders and the catalogue's copies. Blocks.
[[nodiscard]] qint64 resourceBytesConsumedSync(const QString& root);
[[nodiscard]] QCoro::Task<qint64> resourceBytesConsumed(const QString& root);

} // namespace orvel
