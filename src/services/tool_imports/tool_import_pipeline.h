#pragma once

#include "models/takes/translation_recording.h"
#include "platform/audio/ffmpeg.h"
#include "utils/task.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

// The two phases that every import from another recording tool shares once it has staged its
// audio: convert the staged files, several at once, then hand the takes to the store one by one
// in job order, so that their order in each passage follows the export.

namespace orvel {

class OrvelAppState;

struct ToolImportJob {
    /// An extracted source file under a name of ours; deleted once converted.
    QString stagedPath;
    /// Names the take in messages.
    QString label;
    /// Everything but what the conversion settles: the file, its length, its waveform, its
    /// checksum and its place among the passage's takes.
    TranslationRecording take;
    /// A waveform drawn from the source itself, preferred to the conversion's.
    QList<double> peaks;
};

struct ToolImportOutcome {
    int imported = 0;
    /// Of those, the takes with verse markers.
    int importedWithMarkers = 0;
    /// Takes the store already held as they are.
    int unchanged = 0;
    QSet<QString> touchedPassageIds;
    QStringList errors;
    /// By job: the id of the take that now holds its audio, or empty when it failed.
    QStringList holderIds;
};

/// What an import of another tool's takes came to.
struct ToolImportResult {
    int takesImported = 0;
    /// Of those, the takes with verse markers.
    int takesWithMarkers = 0;
    int takesSkipped = 0;
    int passagesTouched = 0;
    /// In English.
    QStringList errors;

    /// Counts in what the pipeline did.
    void add(const ToolImportOutcome& outcome) {
        takesImported += outcome.imported;
        takesWithMarkers += outcome.importedWithMarkers;
        takesSkipped += outcome.unchanged;
        passagesTouched += int(outcome.touchedPassageIds.size());
        errors += outcome.errors;
    }

    bool operator==(const ToolImportResult&) const = default;
};

struct ToolImportPipeline {
    OrvelAppState& state;
    Ffmpeg ffmpeg;
    /// Where converted takes go.
    QString recordingsFolder;
    int concurrency = 1;
    /// Called once for each job converted, on the interface thread.
    std::function<void()> onConverted;
};

/// The staged name of a source file: ours, with the source's extension only when that is short
/// and plain, so that no entry name can choose a path, a stream or a reader.
[[nodiscard]] QString stagedSourceName(int index, const QString& entryName);

/// Converts and stores the takes. Throws what the store or the file system throws; a conversion
/// that fails becomes an entry of `errors`.
[[nodiscard]] QCoro::Task<ToolImportOutcome>
convertAndApplyToolImportJobs(ToolImportPipeline pipeline, QList<ToolImportJob> jobs);

} // namespace orvel
