/*
 * Turns staged source files into stored takes. A `ToolImportRun` owns the staging folder, gathers
 * jobs through `keep` and passes them on in `applyKept`. All jobs are converted first, several at
 * a time, into slots with the same index as their job; then they are applied one by one in job
 * order, whichever conversion ended first. Folder, file prefix and takes are noted in the journal
 * before they come into being. A job that fails to convert costs only its own take, but a deleted
 * project ends the run with an error once its converted files are removed.
 */
#include "services/tool_imports/tool_import_pipeline.h"

#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/store/media_index.h"
#include "providers/takes/take_importer.h"
#include "providers/takes/take_store.h"
#include "services/recording/audio_import.h"
#include "services/tool_imports/extracted_files.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_journal.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <utility>

namespace orvel {
namespace {

constexpr qsizetype longestStagedExtension = 5;

struct Converting {
    ToolImportPipeline pipeline;
    /// Held by this run alone, so that no access copies them. A job is emptied once its take is
    /// stored.
    QList<ToolImportJob> jobs;
    // Both lists have one slot per job from the start, so that conversions running side by side
    // fill their own slots and do not resize anything. An empty slot means that there is no
    // converted audio.
    QList<std::optional<ImportedAudio>> converted;
    /// The envelopes of those converted, as the store holds them.
    QList<Waveform> envelopes;
    // Fixed once for the run, because the prefix noted in the journal must match the names made
    // later.
    qint64 startedMs = 0;
    /// The target names this run has taken.
    QSet<QString> claimed;
};

/// The beginning of the names of the files that the run converts into.
QString convertedPrefix(const Converting& run) {
    return QDir(run.pipeline.recordingsFolder).filePath(u"rec_import_%1_"_s.arg(run.startedMs));
}

/// A project deleted in a turn takes no more: its takes would lie on the disk under no project.
bool isProjectGone(const OrvelAppState& state, const ToolImportJob& job) {
    // A job without a project id is not counted as gone, as there is no project to look for.
    return !job.take.projectId.isEmpty() && !state.projects().findProject(job.take.projectId);
}

QCoro::Task<> convertOne(Converting* run, qsizetype index) {
    const ToolImportJob& job = run->jobs[index];
    // Its take would not go in. The staged file goes with the staging folder.
    if (isProjectGone(run->pipeline.state, job)) {
        // The slot stays empty, which `applyJobs` takes as nothing to store.
        co_return;
    }
    // The conversion replaces its target, so the name must be one that no take holds.
    const MediaIndex& media = run->pipeline.state.media();
    // Job 7 asks for a name ending in "_7.m4a", or "_7_1.m4a" if that is taken. The claim leaves
    // an empty file there, and `claimed` keeps the run's other conversions off the name.
    const QString target = claimPathThatDoesNotReplace(
        convertedPrefix(*run) + u"%1.m4a"_s.arg(index), run->claimed,
        [&media](const QString& path) { return media.isAudioFileReferenced(path); });
    // Must come before the conversion, which reads the same staged file.
    co_await guarded(&run->pipeline.state, offThreadInBackground([path = job.stagedPath] {
        hideWavCuesFromConversion(path);
    }));
    // The stem comes from the claimed name, not from the index, since the claim may have added a
    // number. Only the last extension is cut off.
    run->converted[index] = co_await guarded(
        &run->pipeline.state,
        importAudioFileToM4a(run->pipeline.ffmpeg, {.sourcePath = job.stagedPath,
                                                    .destDir = run->pipeline.recordingsFolder,
                                                    .stem = QFileInfo(target).completeBaseName()}));
    if (!run->converted[index]) {
        // Takes away the file that the claim created, which would otherwise stay behind without a
        // take.
        co_await guarded(&run->pipeline.state, offThread([target] { QFile::remove(target); }));
    } else {
        // Hundreds of envelopes would otherwise wait in memory until the takes are applied. A job
        // that brings its own peaks needs none.
        const QList<double> envelope = std::exchange(run->converted[index]->envelope, {});
        if (job.peaks.isNull() && !envelope.isEmpty()) {
            run->envelopes[index] = run->pipeline.state.takes().waveformWrittenAhead(envelope);
        }
    }
    // The source goes whether or not it was converted, so that the staging folder shrinks as the
    // run moves on.
    co_await guarded(&run->pipeline.state,
                     offThread([path = job.stagedPath] { QFile::remove(path); }));
    // A failed conversion counts as progress too, or the count would stop short of the total.
    if (run->pipeline.onConverted) {
        run->pipeline.onConverted();
    }
}

QString quoted(const QString& label) {
    return u"\""_s + label + u"\""_s;
}

TranslationRecording takeToImport(const OrvelAppState& state, const ToolImportJob& job,
                                  const ImportedAudio& converted, const QString& checksum,
                                  const Waveform& envelope) {
    // The checksum set below is that of the converted file; the one of the export's audio is
    // already in the record.
    TranslationRecording take = importedTake(job.take, converted.durationMs);
    take.filePath = converted.path;
    take.checksum = checksum;
    // Counted at the moment the take goes in: a passage with three takes gives 3, and once that
    // take is added the next gets 4.
    take.orderIndex = int(state.takes().recordingsFor(take.pericopeId).size());
    // Peaks that the job brings win over the measured envelope, and only the envelope sets the
    // flag.
    if (!job.peaks.isNull()) {
        take.waveformSamples = job.peaks;
    } else if (!envelope.isNull()) {
        take.waveformSamples = envelope;
        take.waveformEnvelopeKnown = true;
    }
    return take;
}

QCoro::Task<> applyJobs(Converting* run, ToolImportOutcome* outcome) {
    OrvelAppState& state = run->pipeline.state;
    bool projectGone = false;
    for (qsizetype index = 0; index < run->jobs.size(); ++index) {
        // Added before anything can skip the job, so that there is one entry per job. It stays
        // empty for a take that did not go in.
        outcome->holderIds.append(QString());
        // Taken out, so that nothing of the job or its conversion outlives its take.
        const ToolImportJob job = std::exchange(run->jobs[index], {});
        const std::optional<ImportedAudio> converted = std::exchange(run->converted[index], {});
        // Once true this stays true, so the remaining jobs are not stored and their converted
        // files are removed. It is asked again after the checksum, because the project may be
        // deleted during that wait.
        projectGone = projectGone || isProjectGone(state, job);
        if (!converted) {
            // A deleted project gives no error per take; one exception after the loop speaks for
            // them all.
            if (!projectGone) {
                outcome->errors.append(u"Could not import audio for "_s + quoted(job.label) + u'.');
            }
            continue;
        }
        const auto checksum =
            co_await guarded(&state, state.awaitGivingTurns(sha256OfFile(converted->path)));
        // The audio converted for the takes of a project that is gone goes.
        projectGone = projectGone || isProjectGone(state, job);
        if (!checksum || projectGone) {
            if (!projectGone) {
                outcome->errors.append(u"Could not read stored audio for "_s + quoted(job.label) +
                                       u'.');
            }
            co_await guarded(&state, state.awaitGivingTurns(offThread(
                                         [path = converted->path] { QFile::remove(path); })));
            continue;
        }
        const TranslationRecording take = takeToImport(state, job, *converted, *checksum,
                                                       std::exchange(run->envelopes[index], {}));
        // Noted before the import: the new take's id, and the take with the same source id that it
        // may be merged into.
        if (run->pipeline.journal) {
            run->pipeline.journal->noteTake(take.id);
            if (const auto holder = state.takes().imports().matchBySourceId(take)) {
                run->pipeline.journal->noteMergedTake(*holder);
            }
        }
        const RecordingImportResult result = co_await guarded(
            &state, state.awaitGivingTurns(state.takes().imports().importOrMergeRecording(take)));
        const MediaIndex& media = state.media();
        // The store may have kept a take without using this file. It is deleted only if no take
        // refers to it after the import.
        co_await guarded(&state, state.awaitGivingTurns(deleteUnreferencedImportFile(
                                     converted->path, [&media](const QString& path) {
                                         return media.isAudioFileReferenced(path);
                                     })));
        // Asked again because the import may have changed the answer. Without a match the take's
        // own id is given.
        const auto holder = state.takes().imports().matchBySourceId(take);
        outcome->holderIds.last() = holder ? holder->id : take.id;
        if (result == RecordingImportResult::unchanged) {
            ++outcome->unchanged;
        } else {
            ++outcome->imported;
            outcome->importedWithMarkers += take.verseMarkers.isEmpty() ? 0 : 1;
            outcome->touchedPassageIds.insert(take.pericopeId);
        }
    }
    // Thrown after the loop and not inside it, so that the converted audio of the later jobs is
    // cleared away first.
    if (projectGone) {
        throw std::runtime_error("The project was deleted while its takes went in.");
    }
}

} // namespace

ToolImportRun::ToolImportRun(QString staging, QString recordingsFolder,
                             ToolImportProgress onProgress, ToolImportJournal* journal)
    : _staging(std::move(staging)),
      _recordingsFolder(std::move(recordingsFolder)),
      _onProgress(std::move(onProgress)),
      _journal(journal) {}

// Takes the staging folder away however the run ends, by an exception as well.
ToolImportRun::~ToolImportRun() {
    deleteTreeQuietly(_staging);
}

QCoro::Task<std::unique_ptr<ToolImportRun>> ToolImportRun::begin(const AppFolders& folders,
                                                                 QString stagingPrefix,
                                                                 ToolImportProgress onProgress,
                                                                 ToolImportJournal* journal) {
    const QString tempRoot = folders.orvelTempDirectory();
    // With a journal the folder bears the journal's id, otherwise a new one. Its path is noted
    // before the folder is made, so that a stop in between cannot leave a folder that no journal
    // names.
    const QString staging =
        QDir(tempRoot).filePath(stagingPrefix + (journal ? journal->id() : newUuid()));
    if (journal) {
        co_await journal->noteFolder(staging);
    }
    // Made only now, so that it is gone with the run or named by the journal.
    std::unique_ptr<ToolImportRun> run(new ToolImportRun(
        staging, QDir(folders.orvelApplicationSupportDirectory()).filePath(u"recordings"_s),
        std::move(onProgress), journal));
    co_await offThreadInBackground([staging] {
        if (!QDir().mkpath(staging)) {
            throw FileError(staging, u"The staging folder could not be made"_s);
        }
    });
    co_return run;
}

// The recordings folder must exist before conversions claim names in it. The total should cover
// the passed-over takes too, as `keep` counts them as done.
QCoro::Task<> ToolImportRun::beginTakes(int total) {
    co_await offThreadInBackground([folder = _recordingsFolder] { ensureFolder(folder); });
    _total = total;
    _done = 0;
}

void ToolImportRun::advance() {
    ++_done;
    if (_onProgress) {
        _onProgress(_done, _total);
    }
}

// The progress callback holds `this`, so the run must stay alive until the conversion has ended.
QCoro::Task<ToolImportOutcome> ToolImportRun::convertAndApply(OrvelAppState& state, Ffmpeg ffmpeg,
                                                              QList<ToolImportJob> jobs) {
    co_return co_await convertAndApplyToolImportJobs(
        {.state = state,
         .ffmpeg = std::move(ffmpeg),
         .recordingsFolder = _recordingsFolder,
         .concurrency = toolImportTranscodeConcurrency(),
         .onConverted = [this] { advance(); },
         .journal = _journal},
        std::move(jobs));
}

// A take passed over advances the count at once, a kept one when it is converted: of five takes
// with two passed over, the first two steps come from here and three from the conversions.
void ToolImportRun::keep(std::optional<ToolImportJob> job) {
    if (!job) {
        ++_passedOver;
        advance();
        return;
    }
    _kept.append(std::move(*job));
}

QCoro::Task<ToolImportResult> ToolImportRun::applyKept(OrvelAppState& state, Ffmpeg ffmpeg) {
    ToolImportResult result{.takesSkipped = _passedOver};
    // The kept jobs are moved out, so a second call would not apply them again.
    result.add(co_await convertAndApply(state, std::move(ffmpeg), std::exchange(_kept, {})));
    co_return result;
}

QString stagedSourceName(const QString& stem, const QString& entryName) {
    // Either kind of slash ends a folder name. Without any, both searches give -1 and the whole
    // name is kept.
    const QString base =
        entryName.mid(std::max(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\')) + 1);
    // A dot in first place starts a hidden name, not an extension. With the stem "src_3",
    // "Take.WAV" gives "src_3.wav", while ".wav" and "take.backup" give just "src_3".
    const qsizetype dot = base.lastIndexOf(u'.');
    QString extension = dot > 0 ? base.mid(dot + 1).toLower() : QString();
    const bool plain = !extension.isEmpty() && extension.size() <= longestStagedExtension &&
                       std::all_of(extension.cbegin(), extension.cend(), [](QChar character) {
                           return (character >= u'a' && character <= u'z') ||
                                  (character >= u'0' && character <= u'9');
                       });
    return plain ? stem + u'.' + extension : stem;
}

QCoro::Task<ToolImportOutcome> convertAndApplyToolImportJobs(ToolImportPipeline pipeline,
                                                             QList<ToolImportJob> jobs) {
    OrvelAppState& state = pipeline.state;
    // Taken before the jobs are moved away, since it sizes the slots and bounds the conversions.
    const qsizetype count = jobs.size();
    auto run = std::make_unique<Converting>(
        Converting{.pipeline = pipeline,
                   .jobs = std::move(jobs),
                   .converted = QList<std::optional<ImportedAudio>>(count),
                   .envelopes = QList<Waveform>(count),
                   .startedMs = pipeline.state.clock().now().millisecondsSinceEpoch()});
    // Must be saved before the first conversion claims a file with this prefix. Without jobs there
    // is nothing to note.
    if (pipeline.journal && count > 0) {
        co_await guarded(&state, state.awaitGivingTurns(
                                     pipeline.journal->noteFilePrefix(convertedPrefix(*run))));
    }
    // The conversions get a plain pointer; the run is owned here and outlives them, as they are
    // awaited before the applying starts.
    co_await guarded(&state, state.awaitGivingTurns(runBounded(count, pipeline.concurrency,
                                                               [raw = run.get()](qsizetype index) {
                                                                   return convertOne(raw, index);
                                                               })));

    ToolImportOutcome outcome;
    co_await guarded(&state, state.runWithOwnWrites(
                                 [raw = run.get(), &outcome] { return applyJobs(raw, &outcome); }));
    co_return outcome;
}

} // namespace orvel
