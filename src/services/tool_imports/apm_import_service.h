#pragma once

#include "models/tool_imports/apm_export.h"
#include "services/tool_imports/tool_export_import.h"
#include "services/tool_imports/tool_import_service.h"
#include "utils/zip/zip_reader.h"

#include <QHash>
#include <QStringList>

// Brings an APM project export (".ptf") into the active project: each passage becomes, or finds,
// a custom passage, and each recorded version whose audio is in the export becomes a take. A take
// whose source audio is already on its passage is not imported again.

namespace orvel {

using ApmImportResult = ToolExportImportOutcome;

struct ApmScan {
    /// The source audio's SHA-256 by take key ("p" + passage id + "/m" + media id).
    QHash<QString, QString> checksums;
    bool hasComments = false;
    /// Sorted.
    QStringList sourceIds;
    QString suggestedName;
};

struct ApmTake {
    ApmPassage passage;
    ApmMedia media;
    ZipEntry entry;
    /// The highest version of its passage whose audio is present.
    bool isNewest = false;
};

/// With `importAllTakes`, every version rather than only the newest of each passage.
using ApmImportOptions = ToolImportOptions;

/// The take key of a recorded version, which its source id is made from.
[[nodiscard]] QString apmTakeKey(const QString& passageId, const QString& mediaId);

/// The versions to import, by passage in export order, newest first.
[[nodiscard]] QList<ApmTake>
resolveApmTakes(const ApmExport& apm, const QHash<QString, ZipEntry>& entries, bool importAllTakes);
/// The versions whose audio the export lacks and that the user would miss.
[[nodiscard]] QList<std::pair<ApmPassage, ApmMedia>>
unresolvedApmTakes(const ApmExport& apm, const QHash<QString, ZipEntry>& entries,
                   bool importAllTakes);

/// Quick answers about a file, for the import screens: none of them fails, and each blocks while
/// it reads.
[[nodiscard]] int apmRecordingCount(const QString& path);
[[nodiscard]] QString apmSuggestedProjectName(const QString& path);
[[nodiscard]] ApmScan scanApmTakes(const QString& path, const QString& fingerprint,
                                   const QString& tempFolder);

class ApmImportService : public ToolImportService {
public:
    using ToolImportService::ToolImportService;

    /// Throws when the archive cannot be read or exceeds its bounds, and when the store or the
    /// disk fails; a take that cannot be imported becomes an entry of `errors`.
    [[nodiscard]] QCoro::Task<ApmImportResult> importPtf(QString path,
                                                         ApmImportOptions options = {});
};

} // namespace orvel
