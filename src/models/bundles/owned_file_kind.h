#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// The kinds of file that Orvel writes: sharing bundles, recovery packages and starter bundles.
enum class OrvelOwnedKind { bundle, backup, starter };

/// By the ending alone, in any case.
[[nodiscard]] std::optional<OrvelOwnedKind> classifyOwnedOrvelPath(const QString& path);
[[nodiscard]] bool isOrvelBundlePath(const QString& path);

/// Whether the path ends like an export of another recording tool.
[[nodiscard]] bool isToolImportPath(const QString& path);

} // namespace orvel
