#pragma once

#include <QtGlobal>

// What one bundle may hold, on export and on import alike.

namespace orvel {

constexpr qsizetype maxBundleEntries = 65'536;
constexpr qint64 maxBundleEntryBytes = qint64(4) * 1024 * 1024 * 1024;
constexpr qint64 maxBundleTotalBytes = maxBundleEntryBytes;
/// What encryption adds to each entry: the nonce and the tag.
constexpr qint64 encryptedEntryOverhead = 28;

} // namespace orvel
