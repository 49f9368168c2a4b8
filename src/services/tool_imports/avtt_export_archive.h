#pragma once

#include "utils/ordered_map.h"
#include "utils/zip/zip_reader.h"

#include <optional>

// The archive side of an AVTT export: which entries belong to which passage.

namespace orvel {

inline constexpr ArchiveBounds avttExportBounds{.maxEntries = 4096, .maxTotalBytes = 4294967296};
/// A timecodes file is read whole.
inline constexpr qint64 avttMaxTimecodesBytes = 16 * 1024 * 1024;

struct AvttPassageFiles {
    std::optional<ZipEntry> audio;
    std::optional<ZipEntry> timecodes;
};

/// By passage key: the entry's folder, "/" and its stem. Reads only the directory.
[[nodiscard]] OrderedMap<QString, AvttPassageFiles> groupAvttPassages(const ZipReader& archive);

/// The passages with audio; 0 when the file cannot be read or exceeds the bounds.
[[nodiscard]] int avttRecordingCount(const QString& path);

/// Throws `ZipError` when the entry is damaged or too large.
[[nodiscard]] QString readAvttTimecodes(ZipReader& archive, const ZipEntry& entry);

} // namespace orvel
