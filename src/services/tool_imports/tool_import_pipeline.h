#pragma once

#include "models/takes/translation_recording.h"
#include "platform/audio/ffmpeg.h"
#include "services/tool_imports/imported_take.h"
#include "utils/task.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The two phases that every import from another recording tool shares once it has staged its
// audio: convert the staged files, several at once, then hand the takes to the store one by one
// in job order, so that their order in each passage follows the export.

namespace orvel {

class AppFolders;
class OrvelAppState;
class ToolImportJournal;

/// Takes done and the total.
using ToolImportProgress = std::function<void(int, int)>;

struct ToolImportJob {
    /// An extracted source file under a name of ours; deleted once converted.
    QString stagedPath;
    /// Names the take in messages.
    QString label;
    /// What the take says of itself. The record is made only when it is stored, with what the
    /// conversion settles: the file, its length, its waveform, its checksum and its place among the
    /// passage's takes.
    ImportedTakeFacts take;
    /// A waveform drawn from the source itself, preferred to the conversion's.
    Waveform peaks;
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
    /// Notes the files and takes before they are made; none for an import without one.
    ToolImportJournal* journal = nullptr;
};

/// One import's working ground: a staging folder of its own, removed with everything staged in it
/// however the import ends, the recordings folder its takes go to, and the count of takes done.
class ToolImportRun {
public:
    /// Makes the staging folder, named after `stagingPrefix` and the journal's run, in the
    /// application's temporary folder, once the journal names it. Throws `FileError` when it
    /// cannot.
    [[nodiscard]] static QCoro::Task<std::unique_ptr<ToolImportRun>>
    begin(const AppFolders& folders, QString stagingPrefix, ToolImportProgress onProgress,
          ToolImportJournal* journal);
    ~ToolImportRun();
    Q_DISABLE_COPY_MOVE(ToolImportRun)

    [[nodiscard]] QString stagingFolder() const { return _staging; }
    /// None for an import without one.
    [[nodiscard]] ToolImportJournal* journal() const { return _journal; }

    /// Makes sure the recordings folder exists, and counts from none of `total` takes done.
    [[nodiscard]] QCoro::Task<> beginTakes(int total);
    /// One more take is done: imported, converted or found present.
    void advance();

    /// Converts the jobs' audio and stores their takes, advancing once per conversion.
    [[nodiscard]] QCoro::Task<ToolImportOutcome>
    convertAndApply(OrvelAppState& state, Ffmpeg ffmpeg, QList<ToolImportJob> jobs);

    /// For an import that stages its takes one by one: keeps the job that a take was staged as,
    /// after those kept before it. A take staged as none, its audio being stored already, is
    /// passed over, and done.
    void keep(std::optional<ToolImportJob> job);
    /// The place in job order of the next job kept.
    [[nodiscard]] int keptJobs() const { return int(_kept.size()); }
    /// Converts and stores the jobs kept; the takes passed over count as skipped.
    [[nodiscard]] QCoro::Task<ToolImportResult> applyKept(OrvelAppState& state, Ffmpeg ffmpeg);

private:
    ToolImportRun(QString staging, QString recordingsFolder, ToolImportProgress onProgress,
                  ToolImportJournal* journal);

    QString _staging;
    QString _recordingsFolder;
    ToolImportProgress _onProgress;
    ToolImportJournal* _journal;
    int _total = 0;
    int _done = 0;
    QList<ToolImportJob> _kept;
    int _passedOver = 0;
};

/// The staged name of a source file: `stem`, with the source's extension only when that is short
/// and plain, so that no entry name can choose a path, a stream or a reader.
[[nodiscard]] QString stagedSourceName(const QString& stem, const QString& entryName);

/// Converts and stores the takes. Throws what the store or the file system throws; a conversion
/// that fails becomes an entry of `errors`.
[[nodiscard]] QCoro::Task<ToolImportOutcome>
convertAndApplyToolImportJobs(ToolImportPipeline pipeline, QList<ToolImportJob> jobs);

} // namespace orvel
