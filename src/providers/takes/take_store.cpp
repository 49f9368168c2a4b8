/*
 * Carries out the local user's changes to takes and keeps what hangs on them in step: comments,
 * audio files, the current choices and the notes about unfinished copies. Most changes go through
 * edit or editEach, which build a new take from the held one, let the table replace it and notify
 * only when something differs. Removals also forget the take wherever it was the current one. Work
 * that waits for a file or the thread pool looks at the table again afterwards, because the store
 * may have been cleared or the take changed in between.
 */
#include "providers/takes/take_store.h"

#include "models/projects/project.h"
#include "models/projects/stage_labels.h"
#include "models/take_merge/take_matching.h"
#include "platform/preferences/preference_store.h"
#include "providers/comments/comment_store.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "providers/takes/stored_waveform.h"
#include "providers/takes/take_copy_journal.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace orvel {
namespace {

using Take = TranslationRecording;

const QString currentRecordingsKey = u"current_recording_ids"_s;

// Keeps the folder and the last suffix and swaps the rest of the name: /a/one.wav with the stem
// two gives /a/two.wav, and /a/one gives /a/two.
QString siblingPath(const QString& path, const QString& stem) {
    const QFileInfo file(path);
    return file.dir().filePath(file.suffix().isEmpty() ? stem : stem + u'.' + file.suffix());
}

QStringList idsOf(const TakeTable::Takes& takes) {
    QStringList ids;
    std::ranges::transform(takes, std::back_inserter(ids), &Take::id);
    return ids;
}

} // namespace

// The importer is handed the same set of excluded passages that registerPassageProgressFlag
// changes, so both work from one list.
TakeStore::TakeStore(StoreCore& core, StoreContext& context, CommentStore& comments)
    : TakeQueries(core, context),
      _core(core),
      _context(context),
      _comments(comments),
      _focus(core, context, table(), comments),
      _marks(core),
      _importer(core, context, table(), _progressExcludedPericopeIds),
      _repairs(core, context, table()) {
    // An edited comment leaves the take's own record as it was, so its project is touched here by
    // hand. Comments on deleted or unknown takes touch nothing.
    connect(&_comments, &CommentStore::commentsEdited, this, [this](const QString& takeId) {
        if (const Take* take = table().find(takeId); take && !take->isDeleted()) {
            table().touch(take->projectId);
        }
    });
}

// The result says whether the take exists, not whether it changed: an edit that yields an equal
// take gives true but sends no notice. The edit is called before this returns, so callers may
// capture their arguments by reference.
template <typename Edit>
bool TakeStore::edit(const QString& takeId, Edit edited) {
    const Take* take = table().find(takeId);
    if (!take) {
        return false;
    }
    if (table().replace(edited(*take))) {
        _core.notify(Topic::takes);
    }
    return true;
}

template <typename Edit>
int TakeStore::editEach(const TakeTable::Takes& takes, Edit edited) {
    int changed = 0;
    // Works from a list of ids and looks each take up afresh, so every take passed in must still
    // be in the table. Only real differences are counted: three takes of which one already has the
    // new value give 2, and one notice covers them all.
    for (const QString& id : idsOf(takes)) {
        changed += table().replace(edited(*table().find(id))) ? 1 : 0;
    }
    if (changed > 0) {
        _core.notify(Topic::takes);
    }
    return changed;
}

// The table must be read before the copies are settled, since a note is judged by whether the
// table holds its take.
QCoro::Task<> TakeStore::load() {
    _importer.load();
    loadCurrentRecordingIds();
    co_await table().load();
    if (!table().isEmpty()) {
        _core.notify(Topic::takes);
    }
    co_await guarded(this, settleCutShortCopies());
}

// Clearing the table also raises its generation, by which a copy still under way learns that it
// must not be filed. The passage progress flags stay; clearPassageProgressFlags drops those.
void TakeStore::clear() {
    table().clear();
    _focus.clear();
    _importer.clear();
    _currentRecordingIds.clear();
}

bool TakeStore::recordingsLoadIncomplete() const {
    return !table().isFullyRead() || _core.media().hasUnreadRecords();
}

Take TakeStore::recordingForNewTake(const NewTake& made) const {
    // Used only to work out the stage. The record keeps an empty project id, which addRecording
    // fills with the project active at that moment.
    const QString projectId =
        made.projectId.isEmpty() ? _context.activeProjectId() : made.projectId;
    // The envelope counts as known only when the caller vouches for the samples and there are
    // some; the flag without samples leaves it unknown.
    return {.id = made.id,
            .projectId = made.projectId,
            .pericopeId = made.pericopeId,
            .filePath = made.filePath,
            .durationMs = made.durationMs,
            .createdAt = _core.clock().now(),
            .label = made.label,
            .orderIndex = made.orderIndex,
            .indexReference = made.indexReference,
            .waveformSamples = made.waveformSamples,
            .waveformEnvelopeKnown = made.keepWaveform && !made.waveformSamples.isNull(),
            .verseMarkers = made.verseMarkers,
            .authorFingerprint = _context.localFingerprint(),
            .stage = stageForNewTake(made.pericopeId, projectId),
            .termMarks = made.termMarks,
            .termDenials = made.termDenials,
            .termMarksUpdatedAt = made.termMarksUpdatedAt,
            .termMarksEditCount = made.termMarksEditCount};
}

void TakeStore::addRecording(Take take) {
    if (take.projectId.isEmpty()) {
        take.projectId = _context.activeProjectId();
    }
    // The set can only take a take out of progress. One that arrives already not counting stays
    // so, even when its passage is not listed.
    if (_progressExcludedPericopeIds.contains(take.pericopeId)) {
        take.countsTowardProgress = false;
    }
    table().append(take);
    _core.notify(Topic::takes);
}

void TakeStore::replaceRecording(Take take) {
    // Only the adding path fills in an empty project and applies the passage's progress flag. A
    // replacement is stored as given, and one equal to the held take sends no notice.
    if (!table().find(take.id)) {
        addRecording(std::move(take));
    } else if (table().replace(take)) {
        _core.notify(Topic::takes);
    }
}

QCoro::Task<Take> TakeStore::copyRecordingToMine(Take take) {
    // A take without a path would be copied into the working folder.
    if (!isAbsolutePath(take.filePath)) {
        throw FileError(take.filePath, u"The take has no audio file"_s);
    }
    // Compared again once the file is copied, to notice a store that was cleared during the waits.
    const int generation = table().generation();
    Take copy = take;
    copy.id = newUuid();
    copy.filePath = siblingPath(take.filePath, copy.id);
    PreferenceStore& preferences = _core.preferences();
    // The file comes before its record, and a kill between the two would leave it unnamed: the
    // note lets the next start delete it. A note that the disk refuses for now stays pending
    // ahead of the record.
    std::ignore = co_await guarded(
        this, noteTakeCopyBegun(preferences, {.takeId = copy.id, .filePath = copy.filePath}));
    try {
        co_await guarded(this, offThreadPromptly([from = take.filePath, to = copy.filePath] {
                             copyFileDurably(from, to);
                         }));
    } catch (const std::exception&) {
        noteTakeCopiesEnded(preferences, {copy.id});
        throw;
    }
    // The store was emptied while the file was being copied, so the take must not appear in what
    // is loaded next. The new file and its note go, and the caller gets Cancelled instead of a
    // take.
    if (generation != table().generation()) {
        QFile::remove(copy.filePath);
        noteTakeCopiesEnded(preferences, {copy.id});
        throw Cancelled();
    }

    // The author, the time and the stage are read after the waits, so they describe the moment at
    // which the copy is filed.
    copy.authorFingerprint = _context.localFingerprint();
    copy.createdAt = _core.clock().now();
    // With the source id left in, the table would go on listing the copy among the takes that came
    // from that source.
    copy.sourceRecordingId.reset();
    copy.stage = stageForNewTake(
        take.pericopeId, take.projectId.isEmpty() ? _context.activeProjectId() : take.projectId);
    // Only a passage with a stage makes the copy a fresh draft with an empty status stamp. Without
    // one, the copy keeps the status and stamp of the original.
    if (copy.stage) {
        copy.status = RecordingStatus::draft;
        statusStamp.set(copy, {});
    }
    addRecording(copy);
    // Asked for after the take is added. If the note ended first, a kill in between would leave a
    // file that neither a record nor a note names.
    _core.save(
        [id = copy.id](PreferenceStore& preferences) { noteTakeCopiesEnded(preferences, {id}); });
    co_return copy;
}

// Sorts the notes into three outcomes. A note whose take is in the table is ended, as the copy was
// finished. One whose take is missing and left no files is ended too. One that left files stays,
// and its files are put up for deletion.
QCoro::Task<> TakeStore::settleCutShortCopies() {
    // A take that was not read may be the copy that a note names.
    if (!table().isFullyRead()) {
        co_return;
    }
    QList<TakeCopyNote> cutShort;
    QStringList ended;
    for (const TakeCopyNote& copy : unfinishedTakeCopies(_core.preferences())) {
        if (table().find(copy.takeId)) {
            ended.append(copy.takeId);
        } else {
            cutShort.append(copy);
        }
    }
    if (cutShort.isEmpty()) {
        noteTakeCopiesEnded(_core.preferences(), ended);
        co_return;
    }
    // The disk is searched on the pool, with the notes and the folder passed by value so that the
    // work there does not reach into the store.
    const QList<QStringList> leftovers =
        co_await guarded(this, offThread([cutShort, folder = _core.supportFolder()] {
                             QList<QStringList> files;
                             for (const TakeCopyNote& copy : cutShort) {
                                 files.append(filesLeftByTakeCopy(copy, folder));
                             }
                             return files;
                         }));
    QStringList doomed;
    QSet<QString> stillNoted;
    // The two lists run in parallel, one list of files for each note. If the first note left two
    // files and the second none, both files are doomed, the first note stays and the second is
    // ended.
    for (qsizetype index = 0; index < cutShort.size(); ++index) {
        if (!leftovers[index].isEmpty()) {
            doomed += leftovers[index];
            stillNoted.insert(cutShort[index].takeId);
        }
    }
    for (const TakeCopyNote& copy : cutShort) {
        if (!stillNoted.contains(copy.takeId)) {
            ended.append(copy.takeId);
        }
    }
    // The note of a copy whose files are to go stays until a start finds them gone: they wait
    // for every record to be read, and another kill may come first.
    _core.deleteFilesIfUnreferenced(MediaKind::audio, doomed);
    noteTakeCopiesEnded(_core.preferences(), ended);
}

bool TakeStore::renameRecording(const QString& takeId, const QString& text) {
    // Kept as names are, on one line; a name of marks and spaces alone would leave the take showing
    // nothing, and counts as none.
    const QString name = typedName(text);
    const auto label = hasVisibleText(name) ? std::make_optional(name) : std::nullopt;
    return edit(takeId, [&](const Take& take) { return withLabel(take, label, editor()); });
}

bool TakeStore::setRecordingMarkers(const QString& takeId,
                                    const QList<TranslationVerseMarker>& markers) {
    return edit(takeId, [&](const Take& take) { return withMarkers(take, markers, editor()); });
}

// Marks the envelope as known along with the samples. Unlike the marker and text edits, this
// passes no editor on, so it leaves no trace of who made the change or when.
bool TakeStore::setRecordingWaveform(const QString& takeId, const QList<double>& samples) {
    return edit(takeId, [&samples](Take take) {
        take.waveformSamples = Waveform(samples);
        take.waveformEnvelopeKnown = true;
        return take;
    });
}

// The returned waveform is built on the side value, not on the samples. TakeTable::save writes
// ahead only samples that have no source yet.
Waveform TakeStore::waveformWrittenAhead(const QList<double>& samples) {
    const SideValue side = sideValueFromWaveform(Waveform(samples));
    _core.saveSideValueAhead(side);
    return waveformFromSideValue(side);
}

bool TakeStore::setRecordingVerseText(const QString& takeId, const VerseTextEdit& textEdit) {
    return edit(takeId, [&](const Take& take) { return withVerseText(take, textEdit, editor()); });
}

QCoro::Task<bool> TakeStore::setRecordingVerseTextOffThread(QString takeId,
                                                            VerseTextEdit textEdit) {
    const Take* take = table().find(takeId);
    if (!take) {
        co_return false;
    }
    // A copy, both because the pool must not read the table and because it shows later whether the
    // take changed during the wait.
    const Take before = *take;
    // Taken once, before the wait, so that the edit carries the same author and time whichever
    // path below stores it.
    const Editor writer = editor();
    auto [edited, encodedRow] = co_await guarded(
        this, offThread([before, textEdit, writer, folder = _core.supportFolder()] {
            Take edited = withVerseText(before, textEdit, writer);
            QByteArray encodedRow = TakeTable::encodeRow(edited, folder);
            return std::pair{std::move(edited), std::move(encodedRow)};
        }));
    const Take* current = table().find(takeId);
    // The result from the pool was built on the old take and would wipe out the newer change. The
    // texts are put onto the current take instead, here and without the prepared row.
    if (current && *current != before) {
        co_return edit(takeId,
                       [&](const Take& take) { return withVerseText(take, textEdit, writer); });
    }
    if (!current) {
        co_return false;
    }
    // The row was encoded from this very take and must stay paired with it, since the table stores
    // the given bytes without encoding again.
    if (table().replace(edited, std::move(encodedRow))) {
        _core.notify(Topic::takes);
    }
    co_return true;
}

bool TakeStore::setRecordingStatus(const QString& takeId, RecordingStatus status,
                                   std::optional<int> stage) {
    const Take* current = table().find(takeId);
    // For a draft at stage 2, asking for draft with no stage or with stage 2 gives false, while
    // draft with stage 3 goes through.
    if (!current || (current->status == status && (!stage || current->stage == stage))) {
        return false;
    }
    return edit(takeId,
                [&](const Take& take) { return withStatus(take, status, stage, editor()); });
}

void TakeStore::setRecordingStatusWithAudit(const QString& takeId, RecordingStatus status,
                                            const QString& statusText, std::optional<int> stage,
                                            const std::optional<QString>& stageName) {
    // Holds the status change and its comment together. A call that changes nothing leaves no
    // comment either.
    const StoreCore::Batch batch(_core);
    if (!setRecordingStatus(takeId, status, stage)) {
        return;
    }
    // Reached only after a successful change, so the take is known to exist when its project is
    // looked up for the comment.
    const auto [fingerprint, now] = editor();
    _comments.addRefineComment({.id = u"status_"_s + QString::number(now.millisecondsSinceEpoch()),
                                .recordingId = takeId,
                                .authorName = _context.resolveDisplayName(fingerprint),
                                .authorFingerprint = fingerprint,
                                .text = workflowAuditText(stage, stageName, statusText),
                                .createdAt = now},
                               table().find(takeId)->projectId);
}

void TakeStore::togglePublishedRecording(const QString& pericopeId, const QString& takeId) {
    const Project* active = _context.findProject(_context.activeProjectId());
    if (!active) {
        return;
    }
    Project project = *active;
    // Choosing the take that is already published withdraws it; choosing another puts that one in
    // its place. The change is made on a copy of the project and handed back whole.
    if (project.publishedRecordings.get(pericopeId) == takeId) {
        project.publishedRecordings.remove(pericopeId);
    } else {
        project.publishedRecordings.insert(pericopeId, takeId);
    }
    _context.updateProject(project);
}

// The record and its audio stay in the table, marked with the time of deletion. Deleting a take
// again moves that time forward.
bool TakeStore::softDeleteRecording(const QString& takeId) {
    const StoreCore::Batch batch(_core);
    const bool found = edit(takeId, [this](Take take) {
        take.deletedAt = _core.clock().now();
        return take;
    });
    if (found) {
        forgetCurrentRecording(takeId);
    }
    return found;
}

// Brings back the take only. If it was the current one, that choice was dropped at deletion and is
// not restored.
bool TakeStore::restoreRecording(const QString& takeId) {
    return edit(takeId, [](Take take) {
        take.deletedAt.reset();
        return take;
    });
}

bool TakeStore::removeRecording(const QString& takeId) {
    const StoreCore::Batch batch(_core);
    // The record goes first, which releases its hold on the audio. Asked before that, the take
    // itself would still count as a user of the file.
    const auto removed = table().remove(takeId);
    if (!removed) {
        return false;
    }
    _core.deleteFilesIfUnreferenced(MediaKind::audio, {removed->filePath});
    forgetCurrentRecording(removed->id);
    _core.notify(Topic::takes);
    return true;
}

bool TakeStore::forgetRecording(const QString& takeId) {
    if (!table().remove(takeId)) {
        return false;
    }
    forgetCurrentRecording(takeId);
    _core.notify(Topic::takes);
    return true;
}

// The comments go only when there was a take to remove, so an unknown id leaves any comments in
// place.
void TakeStore::permanentlyDeleteRecording(const QString& takeId) {
    const StoreCore::Batch batch(_core);
    if (removeRecording(takeId)) {
        _comments.removeRefineSessions({takeId});
    }
}

void TakeStore::removeProjectTakes(const QString& projectId) {
    // The table also lists takes that name no project, under the empty id, and those must not be
    // deleted here.
    if (projectId.isEmpty()) {
        return;
    }
    const StoreCore::Batch batch(_core);
    // Ids are gathered before the first removal, because each removal destroys the take that a
    // pointer from the table would lead to.
    for (const QString& id : idsOf(table().inProjects({projectId}))) {
        permanentlyDeleteRecording(id);
    }
    // The takes just deleted are already forgotten. This drops the choices that point at a take
    // the table does not hold, whichever project they came from.
    for (const QString& id : _currentRecordingIds.values()) {
        if (!table().find(id)) {
            forgetCurrentRecording(id);
        }
    }
}

// The passage must still carry its old reference, for that is how its takes are found. Called with
// the new one already set, this returns 0 and changes nothing.
int TakeStore::updatePassageReference(const QString& newReference, const Pericope& passage) {
    if (newReference.isEmpty() || newReference == passage.indexReference) {
        return 0;
    }
    // The editor is made once, when the lambda is, so all the takes changed by this call share one
    // time.
    return editEach(ownTakesOf(passage), [&, by = editor()](const Take& take) {
        return withReference(take, newReference, by);
    });
}

int TakeStore::updatePassageLabel(const QString& newLabel, const Pericope& passage) {
    // A label of marks and spaces alone would leave the passage showing nothing.
    if (!hasVisibleText(newLabel)) {
        return 0;
    }
    // A take that has the label already is returned untouched, without a new edit mark, and so is
    // not counted.
    return editEach(ownTakesOf(passage), [&, by = editor()](const Take& take) {
        return take.label == newLabel ? take : withLabel(take, newLabel, by);
    });
}

// Only exclusions are held, so a passage that was never registered counts toward progress.
void TakeStore::registerPassageProgressFlag(const QString& pericopeId, bool countsTowardProgress) {
    if (countsTowardProgress) {
        _progressExcludedPericopeIds.remove(pericopeId);
    } else {
        _progressExcludedPericopeIds.insert(pericopeId);
    }
}

// Reaches every take that names the passage, deleted ones and those of other authors included.
int TakeStore::restampCountsTowardProgress(const QString& pericopeId, bool countsTowardProgress) {
    registerPassageProgressFlag(pericopeId, countsTowardProgress);
    return editEach(table().withPericopeId(pericopeId), [countsTowardProgress](Take take) {
        take.countsTowardProgress = countsTowardProgress;
        return take;
    });
}

int TakeStore::adoptOrphanedTakes(const QSet<QString>& fingerprints) {
    const QString localFingerprint = _context.localFingerprint();
    if (localFingerprint.isEmpty()) {
        return 0;
    }
    // Goes through the takes of all projects. Those that are no candidates come back unchanged, so
    // they are neither written nor counted.
    return editEach(table().all(), [&](const Take& take) {
        return isOrphanCandidate(take) ? adoptAuthorship(take, fingerprints, localFingerprint)
                                       : take;
    });
}

QList<RefineComment> TakeStore::refineCommentsForProjectId(const QString& projectId) const {
    QStringList ids;
    std::ranges::transform(recordingsForProjectId(projectId), std::back_inserter(ids), &Take::id);
    return _comments.refineCommentsForTakes(ids);
}

// Without a reference, the passage's own id finds the takes, and the filter then asks that they
// have no reference either: a take filed there under a reference of its own is left out. The
// pointers belong to the table and are valid only while it holds those takes.
TakeTable::Takes TakeStore::ownTakesOf(const Pericope& passage) const {
    TakeTable::Takes takes = passage.indexReference.isEmpty()
                                 ? table().filedUnder(passage.id)
                                 : table().withReference(passage.indexReference);
    std::erase_if(takes, [&](const Take* take) {
        return take->indexReference != passage.indexReference || take->isDeleted() ||
               take->isSource() || !belongsToActiveProject(*take) || !isOwnRecording(*take);
    });
    return takes;
}

// Reads the clock at each call, so a change that needs one time for several takes must call it
// once and keep the result.
Editor TakeStore::editor() const {
    return {_context.localFingerprint(), _core.clock().now()};
}

void TakeStore::loadCurrentRecordingIds() {
    const Json stored = storedJson(_core, currentRecordingsKey);
    // A stored value that cannot be decoded leaves the choices as they are, without stopping the
    // load.
    if (auto ids = tryDecodeJson<OrderedMap<QString, QString>>(stored)) {
        _currentRecordingIds = std::move(*ids);
    }
}

// Matches by take and not by key, so every entry that names the take goes. The preferences are
// written only when an entry was in fact removed.
void TakeStore::forgetCurrentRecording(const QString& takeId) {
    _focus.forget(takeId);
    const auto isThisTake = [&takeId](const QString&, const QString& id) { return id == takeId; };
    if (_currentRecordingIds.removeIf(isThisTake) > 0) {
        saveJson(_core, currentRecordingsKey, encodeJson(_currentRecordingIds));
    }
}

} // namespace orvel
