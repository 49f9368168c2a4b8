#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

// The resource root holds all downloaded and imported content. It is the application support
// folder, or "orvel_resources" in a folder that the user chose. It is never cached, since the
// choice can change at any time. The probes block, and answer false instead of failing.

namespace orvel {

class AppFolders;
class Clock;
class PreferenceStore;

/// The folder that the user chose, which is the root's parent.
inline constexpr QStringView resourceRootPathKey = u"resource_root_path";
/// The user asked for the application support folder, so no memory card is adopted.
inline constexpr QStringView preferInternalResourceRootKey = u"prefer_internal_resource_root";
/// The bundles recorded as installed, and those whose update the user dismissed.
inline constexpr QStringView installedBundlesKey = u"catalog_installed_bundles";
inline constexpr QStringView dismissedBundlesKey = u"catalog_dismissed_bundles";

/// The normalised form of a chosen or stored folder; none when it is not safe to use.
[[nodiscard]] std::optional<QString> configuredResourceRootPath(const QString& text);
/// The stored choice in that form, which is the root's parent; none when absent, unsafe or
/// unreadable.
[[nodiscard]] std::optional<QString>
configuredResourceRootParent(const PreferenceStore& preferences);

/// The root inside the chosen folder, whether or not it exists: a removed card must not fall back
/// silently to the internal root. None without a valid choice or a readable store.
[[nodiscard]] std::optional<QString> configuredResourceRoot(const PreferenceStore& preferences);
/// Whether `path` can be a root that this application made: `internalRoot`, or the folder that it
/// makes in a place that the user chose, exactly as `configuredResourceRoot` makes it. A note on
/// the disk that names any other folder is not followed, whatever it says.
[[nodiscard]] bool canBeAResourceRoot(const QString& path, const QString& internalRoot);
/// That root, or else the internal one. Throws `FolderException`.
[[nodiscard]] QString orvelResourceRootDirectory(const PreferenceStore& preferences,
                                                 const AppFolders& folders);

/// Keeps media scanners out of a root that exists. Best effort.
void ensureResourceRootNomedia(const QString& root);
/// Makes the root, unless the chosen folder is gone. Nothing is written to it after a false. The
/// disk work runs on a worker; the choice is read first, on the calling thread.
[[nodiscard]] QCoro::Task<bool> ensureResourceRootForWrite(const QString& root,
                                                           const PreferenceStore& preferences);
/// Whether a root can be kept in `parent`. Leaves the root's folder there.
[[nodiscard]] bool probeResourceStorageParentWritable(const QString& parent, const Clock& clock);
/// Whether the folder exists and can be listed, as it is given.
[[nodiscard]] bool folderIsReachable(const QString& path);
/// Whether the root's volume is still there and can be listed.
[[nodiscard]] bool resourceRootIsReachable(const QString& root);

} // namespace orvel
