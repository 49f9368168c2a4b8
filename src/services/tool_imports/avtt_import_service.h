#pragma once

#include "platform/audio/ffmpeg.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/task.h"

#include <QHash>
#include <QStringList>

#include <functional>

// Brings an AVTT export into the active project: each passage with audio becomes a take, filed
// under a custom passage found or made from its name, with verse markers from its timecodes.

namespace orvel {

class AppFolders;
class OrvelAppState;
class PreferenceStore;

using AvttImportResult = ToolImportResult;

struct AvttScan {
    /// The source audio's SHA-256 by passage key.
    QHash<QString, QString> checksums;
    /// Sorted.
    QStringList sourceIds;
};

struct AvttImportOptions {
    QHash<QString, QString> knownChecksums;
    std::function<void(int, int)> onProgress;
};

/// Never fails: empty when the file cannot be read. Blocks while it hashes.
[[nodiscard]] AvttScan scanAvttTakes(const QString& path, const QString& fingerprint,
                                     const QString& tempFolder);

/// Made for one import.
class AvttImportService {
public:
    AvttImportService(OrvelAppState& state, PreferenceStore& preferences, const AppFolders& folders,
                      Ffmpeg ffmpeg);

    /// Throws when the archive cannot be read or exceeds its bounds, and when the store or the
    /// disk fails.
    [[nodiscard]] QCoro::Task<AvttImportResult> importZip(QString path,
                                                          AvttImportOptions options = {});

private:
    OrvelAppState& _state;
    PreferenceStore& _preferences;
    const AppFolders& _folders;
    Ffmpeg _ffmpeg;
};

} // namespace orvel
