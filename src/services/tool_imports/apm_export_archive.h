#pragma once

#include "models/tool_imports/apm_export.h"
#include "utils/zip/zip_reader.h"

#include <QHash>

#include <functional>

// The archive side of an APM export (".ptf"): its bounds, its tables and its audio entries.

namespace orvel {

inline constexpr ArchiveBounds apmExportBounds{.maxEntries = 8192, .maxTotalBytes = 4294967296};
/// All tables together.
inline constexpr qint64 apmMaxTableBytes = 268435456;

/// Decompresses only the tables; an empty file holds none. Throws `ZipError` when they are too
/// large together, or when one cannot be read, is no JSON or has no list of rows.
[[nodiscard]] ApmTables readApmTables(ZipReader& archive);
[[nodiscard]] std::optional<ApmExport> readApmExport(ZipReader& archive);

/// The file entries by their normalised names.
[[nodiscard]] QHash<QString, ZipEntry> apmFilesByEntryName(const ZipReader& archive);

/// Opens the export and hands it to `action`; `fallback` when it holds no export or anything
/// fails, the action included. Blocks while the directory and the tables are read.
template <typename Result>
[[nodiscard]] Result withPtf(const QString& path,
                             const std::function<Result(ZipReader&, const ApmExport&)>& action,
                             Result fallback) {
    try {
        ZipReader archive(path, apmExportBounds.maxEntries);
        validateToolExportBounds(archive, apmExportBounds);
        const auto apm = readApmExport(archive);
        return apm ? action(archive, *apm) : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace orvel
