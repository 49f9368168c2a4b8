#pragma once

#include "services/tool_imports/tool_import_service.h"

#include <QByteArrayView>
#include <QList>

// Brings a BTT export into the active project: the chosen take of each chunk, or every take,
// becomes a take of the passage of its verses, with verse markers from the WAV's cue points and a
// first waveform from its samples.

namespace orvel {

using BttImportResult = ToolImportResult;
/// Checksums of the WAVs by take key (chapter, "/", file name).
using BttScan = ToolImportScan;
using BttImportOptions = ToolImportOptions;

/// Never fails: empty when the file cannot be read. Blocks while it hashes.
[[nodiscard]] BttScan scanBttTakes(const QString& path, const QString& fingerprint,
                                   const QString& tempFolder);

/// How many waveform peaks a WAV's 16-bit samples give: one per 10 ms, 50 to 12,000.
[[nodiscard]] QList<double> bttWavPeaks(QByteArrayView wav);

class BttImportService : public ToolImportService {
public:
    using ToolImportService::ToolImportService;

    /// Throws when the archive cannot be read or exceeds its bounds, and when the store or the
    /// disk fails.
    [[nodiscard]] QCoro::Task<BttImportResult> importZip(QString path,
                                                         BttImportOptions options = {});
};

} // namespace orvel
