#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace orvel {

/// Every numbered variant of a name is taken.
class NoFreeNameException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The last part of `requestedName` when that can name a file, else the source's own name.
[[nodiscard]] QString effectiveExportFileName(const QString& sourcePath,
                                              const QString& requestedName = {});

/// Whether something is at `path`, a link to nothing included. Blocks.
[[nodiscard]] bool isPathTaken(const QString& path);

/// A free path in `folder`, whose working name is free too: "pack.orvel", else "pack-2.orvel" and
/// so on. Blocks, and throws `NoFreeNameException`.
[[nodiscard]] QString uniqueExportPath(const QString& folder, const QString& fileName);

/// The name to show the user for an export, set apart for the sentences that show it.
[[nodiscard]] QString savedExportDisplayName(const QString& stagingPath,
                                             const std::optional<QString>& savedPath);

} // namespace orvel
