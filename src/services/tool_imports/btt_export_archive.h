#pragma once

#include "models/tool_imports/btt_manifest.h"
#include "utils/zip/zip_reader.h"

#include <QSet>

// The archive side of a BTT export: its manifest, its selection and its WAV takes.

namespace orvel {

inline constexpr ArchiveBounds bttExportBounds{.maxEntries = 8192, .maxTotalBytes = 4294967296};
/// "manifest.json" and "selected.json" are read whole.
inline constexpr qint64 bttMaxListingBytes = 16 * 1024 * 1024;

/// A file in the tool's own container format, which only the tool reads, rather than a ZIP.
[[nodiscard]] bool isBttContainer(const QString& path);

[[nodiscard]] std::optional<BttManifest> readBttManifest(ZipReader& archive);
/// The base names of the chosen takes.
[[nodiscard]] QSet<QString> readBttSelected(ZipReader& archive);

struct BttTake {
    int chapter = 0;
    int startVerse = 0;
    int endVerse = 0;
    ZipEntry entry;
    QString fileName;
    /// 0 when the name carries no take number.
    int take = 0;
    bool selected = false;
};

/// The chosen take of each chunk, or with `allTakes` every take the archive holds, ordered by
/// chapter, verse, choice and take number.
[[nodiscard]] QList<BttTake> resolveBttTakes(ZipReader& archive, const BttManifest& manifest,
                                             bool allTakes);

/// One per chunk with a take; 0 when the file cannot be read.
[[nodiscard]] int bttRecordingCount(const QString& path);
/// Empty when the file cannot be read.
[[nodiscard]] QString bttSuggestedProjectName(const QString& path);

} // namespace orvel
