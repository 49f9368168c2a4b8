#pragma once

#include "utils/timestamp.h"

#include <QStringList>

#include <exception>
#include <optional>

// What to do with a file that arrives from outside. A raw path may also be a "file" address.

namespace orvel {

class AppFolders;

struct IncomingRoute {
    enum class Problem { none, unrecognized, copyFailed };

    /// The file to import.
    std::optional<QString> routePath{};
    Problem problem = Problem::none;
    /// Why the copy failed.
    std::exception_ptr copyError{};

    bool operator==(const IncomingRoute&) const = default;
};

/// The path, when it ends like one of Orvel's own files or another recording tool's export.
[[nodiscard]] std::optional<QString> normalizeIncomingImportPath(const QString& raw);
/// The first launch argument that is such a path or a ZIP archive.
[[nodiscard]] std::optional<QString> extractInitialImportPath(const QStringList& arguments);
/// The file that the desktop asked this process to open: the initial import path, else the first
/// argument that names an existing file, which the route then recognises by its entries or
/// reports as unrecognised. Blocks.
[[nodiscard]] std::optional<QString> openedFileArgument(const QStringList& arguments);
[[nodiscard]] bool isRecoveryPackagePath(const QString& path);

/// Decides by the ending, and for an archive by its entries. A bundle that has lost its ending, as
/// happens in messaging apps, is copied under the right one. Blocks.
[[nodiscard]] IncomingRoute planIncomingImportRoute(const QString& raw, const AppFolders& folders,
                                                    Timestamp now);

} // namespace orvel
