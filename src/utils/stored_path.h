#pragma once

#include <QString>

// Paths as records hold them. Records travel between systems, so both separators are understood
// everywhere. Nothing here asks the file system.

namespace orvel {

/// Whether a name from outside stays one file or folder name on every system: not empty, "." or
/// "..", and without "/", "\", ":" or a nul, at which the system would end the name. Nothing is
/// trimmed first.
[[nodiscard]] bool isSafeFileName(QStringView name);

/// Whether the path starts with a root on any system: a separator or a drive.
[[nodiscard]] bool isAbsolutePath(QStringView path);

/// Absolute, without "." and ".." and, where file names ignore case, in lower case. Two paths name
/// the same file when these forms are equal.
[[nodiscard]] QString canonicalPath(const QString& path);

/// The folder itself is not inside.
[[nodiscard]] bool isInsideFolder(const QString& path, const QString& folder);

/// Relative to `folder` when the path lies inside it; otherwise, or without a folder, unchanged.
[[nodiscard]] QString toStoredPath(const QString& path, const QString& folder);

/// A relative path joined to `folder`; any other path, or without a folder, unchanged.
[[nodiscard]] QString resolveStoredPath(const QString& path, const QString& folder);

} // namespace orvel
