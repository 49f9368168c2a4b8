#pragma once

#include "models/content/catalog_entry.h"
#include "utils/json_fwd.h"

#include <optional>

namespace orvel {

/// -1, 0 or 1. Build and pre-release suffixes are ignored; a version that is not dotted numbers
/// sorts before every one that is.
[[nodiscard]] int compareClientVersions(QStringView a, QStringView b);

/// Whether an entry could be installed at all: its id and publisher are safe folder names, its
/// book number is one of a folder, its sizes and counts are ones of content, and what it is
/// fetched from, with its audio pack, is HTTPS.
[[nodiscard]] bool isInstallableCatalogEntry(const CatalogEntry& entry);

/// The entries that the running version may show, one per id: the newest version, in the place
/// where its id first appears. An unknown running version hides every entry that names a minimum;
/// an entry that could not be installed is never shown.
[[nodiscard]] QList<CatalogEntry> visibleCatalogEntries(const QList<CatalogEntry>& entries,
                                                        QStringView runningVersion);

/// The name that an address's download takes: its decoded last path segment, when that is one
/// plain file name, with the first digits of the address's SHA-256 before its extension
/// ("guide-0123456789abcdef.zip").
[[nodiscard]] std::optional<QString> catalogDownloadFileName(const QString& url);
/// The name that earlier versions gave the download: the plain last segment alone.
[[nodiscard]] std::optional<QString> catalogDownloadEarlierFileName(const QString& url);
/// Whether a file name has the digits of an address before its extension, as the name of every
/// download of content and of audio packs has; those of earlier versions had none.
[[nodiscard]] bool namesAddressedDownload(QStringView name);

/// "1.5 GB", "12 MB", "2 KB", "0 B".
[[nodiscard]] QString formatContentBytes(qint64 bytes);

/// The copyright line of translation-words articles.
[[nodiscard]] QString resourceCopyright(const QList<CatalogEntry>& entries);

/// An integer from a value of outside origin, 0 when it holds none.
[[nodiscard]] qint64 upstreamInt(const Json& json);

} // namespace orvel
