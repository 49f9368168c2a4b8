#pragma once

#include "platform/audio/ffmpeg.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/task.h"

#include <QHash>
#include <QStringList>

#include <functional>

// Brings a BTT export into the active project: the chosen take of each chunk, or every take,
// becomes a take of the passage of its verses, with verse markers from the WAV's cue points and a
// first waveform from its samples.

namespace orvel {

class AppFolders;
class OrvelAppState;
class PreferenceStore;

using BttImportResult = ToolImportResult;

struct BttScan {
    /// The WAV's SHA-256 by take key (chapter, "/", file name).
    QHash<QString, QString> checksums;
    /// Sorted.
    QStringList sourceIds;
};

struct BttImportOptions {
    bool importAllTakes = false;
    QHash<QString, QString> knownChecksums;
    std::function<void(int, int)> onProgress;
};

/// Never fails: empty when the file cannot be read. Blocks while it hashes.
[[nodiscard]] BttScan scanBttTakes(const QString& path, const QString& fingerprint,
                                   const QString& tempFolder);

/// How many waveform peaks a WAV's 16-bit samples give: one per 10 ms, 50 to 12,000.
[[nodiscard]] QList<double> bttWavPeaks(QByteArrayView wav);

/// Made for one import.
class BttImportService {
public:
    BttImportService(OrvelAppState& state, PreferenceStore& preferences, const AppFolders& folders,
                     Ffmpeg ffmpeg);

    /// Throws when the archive cannot be read or exceeds its bounds, and when the store or the
    /// disk fails.
    [[nodiscard]] QCoro::Task<BttImportResult> importZip(QString path,
                                                         BttImportOptions options = {});

private:
    OrvelAppState& _state;
    PreferenceStore& _preferences;
    const AppFolders& _folders;
    Ffmpeg _ffmpeg;
};

} // namespace orvel
