#pragma once

#include "services/tool_imports/tool_import_service.h"

#include <QHash>
#include <QStringList>

// Brings an AVTT export into the active project: each passage with audio becomes a take, filed
// under a custom passage found or made from its name, with verse markers from its timecodes.

namespace orvel {

using AvttImportResult = ToolImportResult;
/// Checksums by passage key.
using AvttScan = ToolImportScan;

struct AvttImportOptions {
    /// By passage key, from a scan.
    QHash<QString, QString> knownChecksums;
    ToolImportProgress onProgress;
    std::shared_ptr<ToolImportJournal> journal;
};

/// Never fails: empty when the file cannot be read. Blocks while it hashes.
[[nodiscard]] AvttScan scanAvttTakes(const QString& path, const QString& fingerprint,
                                     const QString& tempFolder);

class AvttImportService : public ToolImportService {
public:
    using ToolImportService::ToolImportService;

    /// Throws when the archive cannot be read or exceeds its bounds, and when the store or the
    /// disk fails.
    [[nodiscard]] QCoro::Task<AvttImportResult> importZip(QString path,
                                                          AvttImportOptions options = {});
};

} // namespace orvel
