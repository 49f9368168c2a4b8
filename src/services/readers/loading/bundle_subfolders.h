#pragma once

#include <QStringList>

namespace orvel {

/// The names of the folders directly inside `folder`, in name order, so that every scan of one
/// tree meets its bundles in the same order. Empty when there is no such folder; throws
/// `FileError` when it cannot be listed, which fails the scan rather than passing content over.
[[nodiscard]] QStringList bundleSubfolders(const QString& folder);

} // namespace orvel
