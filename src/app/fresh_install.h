#pragma once

#include <QStringList>

#include <optional>

// Secrets outlive an uninstallation. These rules tell a fresh install that finds an earlier one's
// identity from an install that is in use.

namespace orvel {

inline constexpr QLatin1StringView installMarkerKey("orvel_install_marker_v1");
inline constexpr QLatin1StringView storedProjectsKey("projects");

/// A text that cannot be decoded counts as projects, so that damage never leads to a wipe.
[[nodiscard]] bool hasAnyStoredProjects(const std::optional<QString>& storedText);
[[nodiscard]] bool hasAppLocalInstallState(const QStringList& preferenceKeys);
[[nodiscard]] bool shouldDiscardSecureStorageForFreshInstall(bool hasIdentity,
                                                             bool hasStoredProjects,
                                                             const QStringList& preferenceKeys);

} // namespace orvel
