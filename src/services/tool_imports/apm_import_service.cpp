/*
 * Imports an APM export in steps that build on each other. The takes are resolved from the
 * export's tables and the archive's entries, then staged in batches, which tells audio already on
 * its passage from audio that needs a job. The jobs are converted and applied together, and the
 * comments come last, because they attach to takes that must exist by then. One run record, held
 * by the import coroutine, carries the archive, jobs and resulting takes between the steps. The
 * quick answers for the import screens resolve takes the same way but change nothing in the
 * project.
 */
#include "services/tool_imports/apm_import_service.h"

#include "models/comments/refine_session.h"
#include "models/tool_imports/apm_references.h"
#include "models/tool_imports/import_source.h"
#include "platform/folders/app_folders.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/tool_imports/apm_comment_import.h"
#include "services/tool_imports/apm_export_archive.h"
#include "services/tool_imports/imported_take.h"
#include "services/tool_imports/run_bounded.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_pipeline.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/uuid.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace orvel {
namespace {

// Part of every source id made here and looked for again by `candidateOf`, so a changed tag would
// no longer match the takes of earlier imports.
const QString sourceTag = u"ptfimport"_s;
/// Enough that the trips to a worker cost little beside the staging, few enough that the count
/// moves several times a second on a slow disk.
constexpr qsizetype takesStagedAtOnce = 32;
// SHA-256 gives 32 bytes, each written as two hex digits.
constexpr qsizetype sha256HexLength = 64;

OpenedToolExport<std::optional<ApmExport>> openExport(const QString& path) {
    return openToolExport(path, apmExportBounds,
                          [](ZipReader& archive) { return readApmExport(archive); });
}

// The archive entry with a version's audio. No URL, a URL that gives no entry name and a name that
// the archive lacks all end as none, so callers treat them alike as missing audio.
std::optional<ZipEntry> entryOf(const ApmMedia& media, const QHash<QString, ZipEntry>& entries) {
    const auto name = media.audioUrl ? apmMediaEntryName(*media.audioUrl) : std::nullopt;
    const auto found = name ? entries.constFind(*name) : entries.cend();
    return found == entries.cend() ? std::nullopt : std::optional(*found);
}

RecordingStatus statusOf(ApmPassageStage stage) {
    switch (stage) {
    case ApmPassageStage::affirmed:
        return RecordingStatus::affirmed;
    case ApmPassageStage::refine:
        return RecordingStatus::refined;
    // Leaves the switch for the shared return, which also catches a value that is none of the
    // enumerators.
    case ApmPassageStage::draft:
        break;
    }
    return RecordingStatus::draft;
}

/// Where a recording of the export went: what its comments are sent after.
struct RecordingOrigin {
    QString mediaId;
    // The export's own id, not that of the project's passage.
    QString passageId;
    int version = 1;
};

QString missingAudioMessage(const ApmPassage& passage, const ApmMedia& media) {
    return u"Audio for \"%1\" (version %2) is not in the export."_s.arg(apmPassageLabel(passage))
        .arg(media.version);
}

/// Where the takes of one import went, which its comments follow.
struct ApmHolders {
    QHash<QString, QString> takeIdByMediaId;
    QHash<QString, QList<ApmTakeVersion>> versionsByPassageId;

    // Called for takes found present while staging and, once the jobs are applied, for each job
    // that ended with a take. A media id added twice keeps the later take, while the version list
    // keeps both.
    void add(const RecordingOrigin& origin, const QString& takeId) {
        takeIdByMediaId.insert(origin.mediaId, takeId);
        versionsByPassageId[origin.passageId].append({takeId, origin.version});
    }
};

/// What one import carries from step to step.
struct ApmImportRun {
    QString projectId;
    QString fingerprint;
    std::shared_ptr<ZipReader> archive;
    // Points into the opened export in the frame of `importPtf`, so it must not be used after that
    // coroutine ends.
    const ApmExport* apm = nullptr;
    QHash<QString, ZipEntry> entries;
    ToolImportRun* run = nullptr;
    QList<ToolImportJob> jobs;
    /// By job.
    QList<RecordingOrigin> jobOrigins;
    // Complete only after the jobs are applied; the comment import must not read it earlier.
    ApmHolders holders;
    /// By take key: the checksum of the audio that this run read.
    QHash<QString, QString> checksumByKey;
};

// A passage without an index reference is titled with its label and gets an empty reference. The
// lookup title is the label in both cases, so the search does not depend on which title is shown.
QString passageFor(ImportPassageLookup& passages, const ApmPassage& passage) {
    const QString indexReference = apmIndexReference(passage);
    const QString label = apmPassageLabel(passage);
    return passages.passageFor(
        {.title = indexReference.isEmpty() ? label : passage.title,
         .bookName = apmCanonicalBookName(passage.bookNumber),
         .reference = indexReference.isEmpty() ? QString() : apmReferenceDisplay(passage),
         .indexReference = indexReference,
         .lookupTitle = label,
         .earlierLookupTitle = passage.earlierTitle});
}

ToolImportJob jobOf(const ApmImportRun& apm, const ApmTake& take, const QString& passageId,
                    const StagedSource& staged, QList<TranslationVerseMarker> markers,
                    Timestamp now) {
    const QString label = apmPassageLabel(take.passage);
    const QString key = apmTakeKey(take.passage.id, take.media.id);
    // The recording's own date wins, then the entry's modification time, then the present. The
    // dereference relies on `isPlausibleImportTime` refusing an absent date.
    const Timestamp createdAt = isPlausibleImportTime(take.media.createdAt) ? *take.media.createdAt
                                : isPlausibleImportTime(take.entry.modifiedAt)
                                    ? take.entry.modifiedAt
                                    : now;
    // Only the newest take carries the stage of its passage: of versions 3, 2 and 1 of an affirmed
    // passage, 3 becomes affirmed and the others drafts. The source id binds the audio's checksum
    // to the take key, which is what `candidateOf` later reads back from it.
    return {
        .stagedPath = staged.path,
        .label = label,
        .take = {.projectId = apm.projectId,
                 .passageId = passageId,
                 .label = label,
                 .indexReference = apmIndexReference(take.passage),
                 .markers = std::move(markers),
                 .status = take.isNewest ? statusOf(take.passage.stage) : RecordingStatus::draft,
                 .sourceChecksum = staged.checksum,
                 .sourceId = toolImportSourceId(staged.checksum, apm.fingerprint, sourceTag, key),
                 .createdAt = createdAt,
                 .fingerprint = apm.fingerprint}};
}

/// The verse markers of each take of the batch that its passage does not have yet, in one trip to
/// a worker, since a transcription may run to megabytes; none for the others.
QCoro::Task<QList<QList<TranslationVerseMarker>>> markersOfNewTakes(QList<ApmTake> batch,
                                                                    QList<StagedSource> staged) {
    const auto isNew = [](const StagedSource& source) { return !source.presentTakeId; };
    // With nothing new in the batch the trip to the worker is saved. The result still has one
    // empty list per take, because the caller indexes it by position.
    if (std::ranges::none_of(staged, isNew)) {
        co_return QList<QList<TranslationVerseMarker>>(batch.size());
    }
    // The worker gets its own copies of the lists, so it shares none with this coroutine.
    co_return co_await offThreadInBackground([batch, staged, isNew] {
        QList<QList<TranslationVerseMarker>> markers(batch.size());
        for (qsizetype index = 0; index < batch.size(); ++index) {
            if (isNew(staged[index])) {
                markers[index] = apmMarkersAndText(batch[index].passage, batch[index].media);
            }
        }
        return markers;
    });
}

/// Finds or makes each take's passage and stages its audio, unless the passage has it already. The
/// takes go to a worker a batch at a time, so that thousands of them cost little more than their
/// reading and hashing, and the count of takes found present moves as each batch comes back.
QCoro::Task<> stageApmTakes(OrvelAppState& state, PreferenceStore& preferences, ApmImportRun* apm,
                            ApmImportOptions options, ApmImportResult* result) {
    // Gone once the jobs are made: each holds a copy of its passage.
    const QList<ApmTake> takes = resolveApmTakes(*apm->apm, apm->entries, options.importAllTakes);
    // Runs before a passage is looked up or audio is staged, so an export over the bounds stops
    // here without either.
    validateStagedBytes(takes, apmExportBounds);
    ImportPassageLookup passages(preferences, apm->projectId, state.clock(), apm->run->journal());
    co_await guarded(&state, state.awaitGivingTurns(apm->run->beginTakes(int(takes.size()))));
    apm->jobs.reserve(takes.size());
    // The last batch may be shorter: 70 takes go as 32, 32 and 6.
    for (qsizetype start = 0; start < takes.size(); start += takesStagedAtOnce) {
        const QList<ApmTake> batch = takes.mid(start, takesStagedAtOnce);
        QStringList passageIds;
        QList<SourceToStage> sources;
        // Both lists grow by one for each take, so that one index names the same take in the
        // batch, the passage ids, the staged sources and the markers.
        for (const ApmTake& take : batch) {
            passageIds.append(passageFor(passages, take.passage));
            sources.append({.entry = take.entry,
                            .passageId = passageIds.last(),
                            .knownChecksum = options.knownChecksums.value(
                                apmTakeKey(take.passage.id, take.media.id))});
        }
        // The last argument is the number of jobs made so far: a first batch of 32 with 5 takes
        // already present passes 27 on to the second.
        const QList<StagedSource> staged =
            co_await guarded(&state, state.awaitGivingTurns(stageImportSources(
                                         state, apm->archive, std::move(sources),
                                         apm->run->stagingFolder(), int(apm->jobs.size()))));
        QList<QList<TranslationVerseMarker>> markers =
            co_await guarded(&state, state.awaitGivingTurns(markersOfNewTakes(batch, staged)));
        for (qsizetype index = 0; index < batch.size(); ++index) {
            const ApmTake& take = batch[index];
            const RecordingOrigin origin{.mediaId = take.media.id,
                                         .passageId = take.passage.id,
                                         .version = take.media.version};
            // Noted for present takes as well as new ones, so that `takesOfExport` need not read
            // their audio a second time.
            apm->checksumByKey.insert(apmTakeKey(take.passage.id, take.media.id),
                                      staged[index].checksum);
            // The take that is there already becomes the holder for this version's comments. No
            // job follows for it, so the progress moves here.
            if (staged[index].presentTakeId) {
                apm->holders.add(origin, *staged[index].presentTakeId);
                ++result->takesSkipped;
                apm->run->advance();
                continue;
            }
            // The origin and its job are appended together: `importPtf` matches origins to the
            // outcome's holders by job index, and a gap would send comments to the wrong take.
            apm->jobOrigins.append(origin);
            apm->jobs.append(jobOf(*apm, take, passageIds[index], staged[index],
                                   std::move(markers[index]), state.clock().now()));
        }
    }
}

/// A take of the project whose source id names a recording of the export by its key.
struct ExportTakeCandidate {
    QString takeId;
    QString key;
    /// Of the audio that the take was made from.
    QString checksum;
};

/// The source id ends with the tag, the key's hash and the audio's checksum, each after a "-".
std::optional<ExportTakeCandidate> candidateOf(const TranslationRecording& take,
                                               const QHash<QString, QString>& keyByHash) {
    // With the 11 characters of "-ptfimport-" the tail is 11 + 2 * 64 + 1 = 140 long: the key's
    // hash takes positions 11 to 74, a dash 75, and the checksum 76 to 139.
    const QString tagPart = u'-' + sourceTag + u'-';
    const qsizetype tailLength = tagPart.size() + 2 * sha256HexLength + 1;
    const QString tail = take.sourceRecordingId.value_or(QString()).right(tailLength);
    // `right` returns the whole string when it is shorter than asked, so the length is checked
    // too. Takes without a source id, or from other sources, end here.
    if (tail.size() < tailLength || !tail.startsWith(tagPart)) {
        return std::nullopt;
    }
    // The id holds only the hash of the key, so the key is found through the hashes of this
    // export's keys. A real key starts with "p" and is never empty; an empty one means that the
    // hash is unknown.
    const QString key = keyByHash.value(tail.mid(tagPart.size(), sha256HexLength));
    return key.isEmpty()
               ? std::nullopt
               : std::optional(ExportTakeCandidate{
                     .takeId = take.id, .key = key, .checksum = tail.right(sha256HexLength)});
}

/// The checksum of audio that the run did not stage, or none when the entry cannot be read. Damage
/// there cannot show that a take holds this recording, and the import needs nothing else of it.
std::optional<QString> checksumOfUnstaged(ZipReader& archive, const ZipEntry& entry,
                                          const QString& staging) {
    // Only a `ZipError` counts as damage to the entry; other exceptions go on to the caller.
    try {
        writeArchiveEntryToFile(archive, entry, staging);
    } catch (const ZipError&) {
        return std::nullopt;
    }
    return sha256OfFileBlocking(staging);
}

/// Of the candidates, those whose audio is the export's; each entry is read once.
QSet<QString> candidatesHeldByAudio(ZipReader& archive, const QHash<QString, ZipEntry>& entryByKey,
                                    const QList<ExportTakeCandidate>& candidates,
                                    const QString& staging) {
    // Failed reads are kept as well, as an empty value, so that a damaged entry shared by several
    // candidates is not tried again.
    QHash<QString, std::optional<QString>> checksumByKey;
    QSet<QString> held;
    for (const ExportTakeCandidate& candidate : candidates) {
        auto found = checksumByKey.constFind(candidate.key);
        if (found == checksumByKey.cend()) {
            // The candidate's key comes from the same loop that filled the entries, so its entry
            // is there. Each read reuses the one staging path, which works because the checksum is
            // taken before the next read.
            found = checksumByKey.insert(
                candidate.key,
                checksumOfUnstaged(archive, entryByKey.value(candidate.key), staging));
        }
        // An empty checksum equals no string, so a candidate whose entry could not be read is
        // never held.
        if (*found == candidate.checksum) {
            held.insert(candidate.takeId);
        }
    }
    return held;
}

/// Whether the take holds a comment under one of the ids.
bool holdsCommentOf(const OrvelAppState& state, const QString& takeId,
                    const QSet<QString>& commentIds) {
    const RefineSession session = state.comments().refineSessionFor(takeId);
    return std::ranges::any_of(session.comments, [&commentIds](const RefineComment& comment) {
        return commentIds.contains(comment.id);
    });
}

/// The project's takes that hold comments of this export, of those that hold recordings of it.
/// Another export may number its passages and recordings alike, so a source id names this
/// export's recording only when it also ends with the checksum of its audio; audio that this run
/// did not read is read now.
QCoro::Task<QSet<QString>> takesOfExport(OrvelAppState& state, const ApmImportRun* apm) {
    // Comments are compared by the ids that `apmCommentId` gives them, not by the export's raw
    // ids.
    QSet<QString> commentIds;
    for (const ApmComment& comment : apm->apm->comments) {
        commentIds.insert(apmCommentId(comment.id));
    }
    QHash<QString, QString> keyByHash;
    QHash<QString, ZipEntry> entryByKey;
    for (const ApmPassage& passage : apm->apm->passages) {
        // Goes through every version with audio, not only those of this run, since a take may hold
        // an older version than the one imported now.
        for (const ApmMedia& media : passage.media) {
            if (const auto entry = entryOf(media, apm->entries)) {
                const QString key = apmTakeKey(passage.id, media.id);
                keyByHash.insert(sha256Hex(key), key);
                entryByKey.insert(key, *entry);
            }
        }
    }
    QSet<QString> takeIds;
    QList<ExportTakeCandidate> unread;
    // Deleted takes are looked at too, so comments that they hold are also found.
    for (const TranslationRecording& take :
         state.takes().recordingsForProjectId(apm->projectId, {.includeDeleted = true})) {
        // The source id is taken apart only for takes that hold a comment of this export; the
        // others need no checksum and cause no reading.
        const auto candidate = holdsCommentOf(state, take.id, commentIds)
                                   ? candidateOf(take, keyByHash)
                                   : std::nullopt;
        // There are three outcomes. A key read in this run with an equal checksum proves the take,
        // one with another checksum rules it out, and a key not read yet is put off to the worker
        // below.
        const auto read =
            candidate ? apm->checksumByKey.constFind(candidate->key) : apm->checksumByKey.cend();
        if (read != apm->checksumByKey.cend() && *read == candidate->checksum) {
            takeIds.insert(take.id);
        } else if (candidate && read == apm->checksumByKey.cend()) {
            unread.append(*candidate);
        }
    }
    if (!unread.isEmpty()) {
        // The worker shares ownership of the archive and has its own copies of the lists. It
        // writes to a file of its own name in the run's staging folder.
        takeIds += co_await guarded(
            &state,
            offThreadInBackground([archive = apm->archive, entryByKey, unread,
                                   staging = QDir(apm->run->stagingFolder()).filePath(u"held"_s)] {
                return candidatesHeldByAudio(*archive, entryByKey, unread, staging);
            }));
    }
    co_return takeIds;
}

/// A failure becomes one of the result's errors: the takes stay imported.
QCoro::Task<> importCommentsOf(OrvelAppState& state, Ffmpeg ffmpeg, QString commentsFolder,
                               ApmImportRun* apm, ToolImportJournal* journal,
                               ApmImportResult* result) {
    try {
        // The prefix is on record before the comment import starts. Without a journal this step
        // and both callbacks below do nothing.
        if (journal) {
            co_await guarded(&state, state.awaitGivingTurns(journal->noteFilePrefix(
                                         QDir(commentsFolder).filePath(u"comment_import_"_s))));
        }
        QSet<QString> exportTakes;
        // Without comments no take could match, so the walk through the project's takes is saved;
        // the comment import itself still runs.
        if (!apm->apm->comments.isEmpty()) {
            exportTakes =
                co_await guarded(&state, state.awaitGivingTurns(takesOfExport(state, apm)));
        }
        // The callbacks keep a plain pointer to the journal, which the options in `importPtf` hold
        // until the comments are done.
        const ApmCommentImportInput input{.archive = apm->archive,
                                          .entries = apm->entries,
                                          .projectId = apm->projectId,
                                          .takeIdByMediaId = apm->holders.takeIdByMediaId,
                                          .versionsByPassageId = apm->holders.versionsByPassageId,
                                          .takesOfExport = std::move(exportTakes),
                                          .stagingFolder = apm->run->stagingFolder(),
                                          .commentsFolder = commentsFolder,
                                          .beforeMoves =
                                              [journal] {
                                                  if (journal) {
                                                      journal->markApplied();
                                                  }
                                              },
                                          .beforeChanging =
                                              [journal](const QString& takeId) {
                                                  if (journal) {
                                                      journal->noteMergedComments(takeId);
                                                  }
                                              }};
        // The input is captured by reference, which holds because this coroutine waits here until
        // the import has finished with it.
        const ApmCommentCounts comments =
            co_await guarded(&state, state.runWithOwnWrites([&state, &ffmpeg, apm, &input] {
                return importApmComments(state, ffmpeg, *apm->apm, input);
            }));
        // Set only on success; after a failure the counts keep their earlier values and the error
        // alone tells of it.
        result->commentsImported = comments.imported;
        result->commentsSkipped = comments.skipped;
    } catch (const std::exception& error) {
        result->errors.append(u"Could not import the discussion comments: "_s +
                              QString::fromUtf8(error.what()));
    }
}

} // namespace

QString apmTakeKey(const QString& passageId, const QString& mediaId) {
    // Passage "12" and recording "34" give "p12/m34". The key's form goes into source ids and
    // known checksums, so changing it would cut the link to takes imported before.
    return u"p"_s + passageId + u"/m"_s + mediaId;
}

QList<ApmTake> resolveApmTakes(const ApmExport& apm, const QHash<QString, ZipEntry>& entries,
                               bool importAllTakes) {
    QList<ApmTake> takes;
    for (const ApmPassage& passage : apm.passages) {
        bool first = true;
        // Relies on the versions being listed newest first. If version 3 has no audio but 2 and 1
        // do, 2 counts as the newest, and without `importAllTakes` the loop stops there.
        for (const ApmMedia& media : passage.media) {
            const auto entry = entryOf(media, entries);
            if (!entry) {
                continue;
            }
            takes.append({.passage = passage, .media = media, .entry = *entry, .isNewest = first});
            first = false;
            if (!importAllTakes) {
                break;
            }
        }
    }
    return takes;
}

QList<std::pair<ApmPassage, ApmMedia>> unresolvedApmTakes(const ApmExport& apm,
                                                          const QHash<QString, ZipEntry>& entries,
                                                          bool importAllTakes) {
    QList<std::pair<ApmPassage, ApmMedia>> missing;
    for (const ApmPassage& passage : apm.passages) {
        // The newest version that has audio, which is the one that an import of only the newest
        // would bring.
        const auto newest = std::find_if(
            passage.media.cbegin(), passage.media.cend(),
            [&entries](const ApmMedia& media) { return entryOf(media, entries).has_value(); });
        for (const ApmMedia& media : passage.media) {
            if (entryOf(media, entries)) {
                continue;
            }
            // With versions 4 to 1 and audio for 3 and 1, importing all reports 4 and 2, while
            // importing the newest reports only 4, because 2 is older than what comes in. A
            // passage with no audio reports every version; testing for that first also keeps
            // `newest` from being dereferenced at the end.
            if (importAllTakes || newest == passage.media.cend() ||
                media.version > newest->version) {
                missing.append({passage, media});
            }
        }
    }
    return missing;
}

int apmRecordingCount(const QString& path) {
    return withPtf<int>(
        path,
        [](ZipReader& archive, const ApmExport& apm) {
            // Only the newest version of a passage is resolved, so this counts passages with
            // audio, not all their versions.
            return int(resolveApmTakes(apm, apmFilesByEntryName(archive), false).size());
        },
        0);
}

QString apmSuggestedProjectName(const QString& path) {
    return withPtf<QString>(
        path, [](ZipReader&, const ApmExport& apm) { return apmProjectName(apm); }, QString());
}

ApmScan scanApmTakes(const QString& path, const QString& fingerprint, const QString& tempFolder) {
    if (!QDir().mkpath(tempFolder)) {
        return {};
    }
    // The folder gets a unique name and is removed with its contents on leaving the function, also
    // after an exception.
    QTemporaryDir folder(QDir(tempFolder).filePath(u"ptf_scan_XXXXXX"_s));
    if (!folder.isValid()) {
        return {};
    }
    // One file serves all takes in turn, so the disk holds the audio of one take at a time, not of
    // the whole export.
    const QString staging = folder.filePath(u"take"_s);
    return withPtf<ApmScan>(
        path,
        [&](ZipReader& archive, const ApmExport& apm) {
            ApmScan scan{.hasComments = !apm.comments.isEmpty(),
                         .suggestedName = apmProjectName(apm)};
            const QList<ApmTake> takes = resolveApmTakes(apm, apmFilesByEntryName(archive), false);
            validateStagedBytes(takes, apmExportBounds);
            for (const ApmTake& take : takes) {
                writeArchiveEntryToFile(archive, take.entry, staging);
                const auto checksum = sha256OfFileBlocking(staging);
                if (!checksum) {
                    // Caught by `withPtf`, which then returns the empty scan: a partly filled one
                    // never reaches the caller.
                    throw FileError(staging, u"The staged audio could not be read"_s);
                }
                const QString key = apmTakeKey(take.passage.id, take.media.id);
                scan.checksums.insert(key, *checksum);
                // Built from the same parts as in `jobOf`, so the ids agree with those of imported
                // takes when the caller passes the same fingerprint.
                scan.sourceIds.append(toolImportSourceId(*checksum, fingerprint, sourceTag, key));
            }
            // Makes the list independent of the order of passages in the export.
            scan.sourceIds.sort();
            return scan;
        },
        ApmScan{});
}

QCoro::Task<ApmImportResult> ApmImportService::importPtf(QString path, ApmImportOptions options) {
    // Without a project the import ends before the file is opened or a run begun.
    const QString projectId = co_await projectToImportInto();
    if (projectId.isEmpty()) {
        co_return ApmImportResult{.errors = {noActiveProjectImportError}};
    }
    const auto run = co_await guarded(
        &_state,
        _state.awaitGivingTurns(beginRun(u"ptf_import_"_s, options.onProgress, options.journal)));
    const auto opened = co_await guarded(&_state, _state.awaitGivingTurns(offThreadInBackground(
                                                      [path] { return openExport(path); })));
    // The archive could be read but holds no export; an unreadable archive throws instead.
    if (!opened.contents) {
        co_return ApmImportResult{.errors = {unrecognizedExportImportError}};
    }
    // Borrows from `opened` and `run`, which are declared earlier and so outlive it.
    ApmImportRun apm{.projectId = projectId,
                     .fingerprint = _state.identities().localFingerprint(),
                     .archive = opened.archive,
                     .apm = &*opened.contents,
                     .entries = apmFilesByEntryName(*opened.archive),
                     .run = run.get()};
    ApmImportResult result;
    // Missing audio is reported before anything is staged, so these errors come first in the
    // result. They do not stop the import of the other versions.
    for (const auto& [passage, media] :
         unresolvedApmTakes(*apm.apm, apm.entries, options.importAllTakes)) {
        result.errors.append(missingAudioMessage(passage, media));
        ++result.missingAudio;
    }
    co_await guarded(&_state, _state.awaitGivingTurns(
                                  stageApmTakes(_state, _preferences, &apm, options, &result)));
    // The jobs are moved away here; their origins stay behind for matching the holders below.
    const ToolImportOutcome outcome = co_await guarded(
        &_state,
        _state.awaitGivingTurns(run->convertAndApply(_state, _ffmpeg, std::move(apm.jobs))));
    result.takesImported = outcome.imported;
    // Added, not assigned, because staging has already counted the takes it found: 4 present then
    // and 1 unchanged now make 5.
    result.takesSkipped += outcome.unchanged;
    result.passagesTouched = int(outcome.touchedPassageIds.size());
    result.errors += outcome.errors;
    for (qsizetype index = 0; index < apm.jobOrigins.size(); ++index) {
        // An empty id means that the job ended without a take, so there is nothing for its
        // comments to attach to.
        if (!outcome.holderIds[index].isEmpty()) {
            apm.holders.add(apm.jobOrigins[index], outcome.holderIds[index]);
        }
    }
    // Must follow the loop above, since it copies the holders. Its failures land in the result's
    // errors, so the takes imported so far are still reported.
    co_await guarded(
        &_state,
        _state.awaitGivingTurns(importCommentsOf(
            _state, _ffmpeg,
            QDir(_folders.orvelApplicationSupportDirectory()).filePath(u"refine_comments"_s), &apm,
            options.journal.get(), &result)));
    co_return result;
}

} // namespace orvel
