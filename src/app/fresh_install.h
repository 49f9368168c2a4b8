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
/// The ids of the stored projects, empty for one without; none when the text cannot be decoded.
[[nodiscard]] std::optional<QStringList> storedProjectIds(const std::optional<QString>& storedText);
[[nodiscard]] bool hasAppLocalInstallState(const QStringList& preferenceKeys);
[[nodiscard]] bool shouldDiscardSecureStorageForFreshInstall(bool hasIdentity,
                                                             bool hasStoredProjects,
                                                             const QStringList& preferenceKeys);
/// Whether the store holds no key at all beside an identity. The identity's file sits in the same
/// profile folder, so that store was cut to nothing, emptied or taken away by damage, and the
/// identity is no earlier install's to discard.
[[nodiscard]] bool isEmptiedStore(const QStringList& preferenceKeys);

} // namespace orvel
