/*
 * Brings a take from elsewhere into the table by trying three outcomes in order: merge with a
 * match by source id, merge with a held take of the same id, or add as new. The one point where an
 * import can wait is the hashing of a local file; the merging and adding run through without a
 * pause, so they act on what was just looked up. Beside this it keeps the ids of takes that got
 * new verse markers from a helper, and saves that set whenever an id is added or dismissed.
 */
#include "providers/takes/take_importer.h"

#include "models/take_merge/field_merge.h"
#include "models/take_merge/helper_text.h"
#include "models/take_merge/take_matching.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "providers/takes/take_table.h"
#include "utils/checksum.h"
#include "utils/literals.h"
#include "utils/uuid.h"

#include <QFileInfo>

namespace orvel {
namespace {

using Take = TranslationRecording;

const QString helperWorkKey = u"helper_work_arrived_recording_ids"_s;

} // namespace

// The importer stores references, so all four arguments must outlive it, and a later change to the
// set of excluded passages counts from the next take that is added.
TakeImporter::TakeImporter(StoreCore& core, const StoreContext& context, TakeTable& table,
                           const QSet<QString>& progressExcludedPericopeIds)
    : _core(core),
      _context(context),
      _table(table),
      _progressExcludedPericopeIds(progressExcludedPericopeIds) {}

void TakeImporter::load() {
    // The stored ids are added to those already in memory, so `clear` has to come first when the
    // old ones should go. A missing value counts as an empty list.
    const auto ids = storedValue<QStringList>(_core, helperWorkKey).value_or(QStringList());
    _helperWorkArrivedIds += QSet(ids.begin(), ids.end());
}

QCoro::Task<RecordingImportResult> TakeImporter::importOrMergeRecording(Take incoming,
                                                                        TakeSender sender) {
    if (incoming.projectId.isEmpty()) {
        incoming.projectId = _context.activeProjectId();
    }
    if (isSourceMaterialOfOwnId(incoming)) {
        // It is filed apart from the take that has its id, under that id as its source: the
        // same material again must find that copy, not make another.
        incoming.sourceRecordingId = incoming.id;
    }
    // Noted before the first wait. If the table has another generation afterwards, the import ends
    // with `Cancelled` and writes nothing into it.
    const int generation = _table.generation();
    // The store may change while a file is hashed, so the match is looked for again afterwards.
    while (const auto local = matchBySourceId(incoming)) {
        const Take allowed = withoutUnauthorizedTakeEdits(*local, incoming, sender);
        bool holdsIncomingAudio = false;
        if (mergeNeedsLocalFileTest(*local, allowed, _context.localFingerprint())) {
            // The worker gets its own copies of the path and the take, so it reads neither the
            // table nor this coroutine's variables while the store goes on changing.
            holdsIncomingAudio = co_await guarded(
                this,
                _core.awaitGivingTurns(offThreadInBackground([path = local->filePath, allowed] {
                    return storedFileMatchesChecksum(path, allowed.checksum, allowed.fileSizeBytes);
                })));
            if (generation != _table.generation()) {
                throw Cancelled();
            }
            // The hash answers for the match as it was before the wait. If that take has changed
            // or another one matches now, the loop starts over; if none matches any more, the loop
            // ends and the id decides.
            if (matchBySourceId(incoming) != local) {
                continue;
            }
        }
        co_return mergeBySourceId(*local, allowed, holdsIncomingAudio);
    }
    co_return addOrMergeById(std::move(incoming), sender);
}

void TakeImporter::dismissHelperWorkArrived(const QString& takeId) {
    if (_helperWorkArrivedIds.remove(takeId)) {
        saveHelperWorkArrived();
        _core.notify(Topic::takes);
    }
}

void TakeImporter::notifyContentImported() {
    ++_contentImportCount;
    _core.notify(Topic::contentImport);
}

std::optional<Take> TakeImporter::matchBySourceId(const Take& incoming) const {
    const QString sourceId = incoming.sourceRecordingId.value_or(QString());
    if (sourceId.isEmpty()) {
        return std::nullopt;
    }
    // The pointer leads into the table. Returning a copy lets `importOrMergeRecording` hold the
    // match across its wait and compare it with a fresh one.
    const Take* match =
        bestSourceIdMatch(_table.withSourceId(sourceId), incoming, _context.localFingerprint());
    return match ? std::make_optional(*match) : std::nullopt;
}

RecordingImportResult TakeImporter::mergeBySourceId(const Take& local, const Take& incoming,
                                                    bool localFileHoldsIncomingAudio) {
    const StoreCore::Batch batch(_core);
    const bool helperTextApplied = applyHelperText(incoming, local);
    const SourceIdMerge merge =
        mergeTakeBySourceId(local, incoming, _context.localFingerprint(),
                            {.localFileHoldsIncomingAudio = localFileHoldsIncomingAudio,
                             .incomingFileExists = QFileInfo::exists(incoming.filePath)});
    store(merge.take);
    if (merge.displacesLocalAudio) {
        // Comes after the store, so that the check for references meets the merged take and not
        // the one it replaced.
        _core.deleteFilesIfUnreferenced(MediaKind::audio, {local.filePath});
    }
    // Helper text lands on another take than the matched one, so the import can count as an update
    // although the match itself stayed as it was.
    return merge.countsAsUpdate || helperTextApplied ? RecordingImportResult::updated
                                                     : RecordingImportResult::unchanged;
}

RecordingImportResult TakeImporter::addOrMergeById(Take incoming, const TakeSender& sender) {
    const QString localFingerprint = _context.localFingerprint();
    const Take* local = heldTake(incoming.id);
    const bool isKeptAside = local && !_table.find(incoming.id);
    // Of the four pairings, just incoming source material against a held translation take goes on
    // to be added under a new id. An incoming translation take merges even into held source
    // material.
    if (local && (!incoming.isSource() || local->isSource())) {
        const Take allowed = withoutUnauthorizedTakeEdits(*local, incoming, sender);
        const bool useIncomingFile =
            !QFileInfo::exists(local->filePath) && QFileInfo::exists(allowed.filePath);
        const Take merged = mergeTakeById(*local, allowed, localFingerprint, useIncomingFile);
        // `find` does not see a take that was kept aside, so the merged one enters the table
        // through a call of its own instead of `store`.
        if (isKeptAside) {
            _table.appendInPlaceOfKeptAside(merged);
            _core.notify(Topic::takes);
        } else {
            store(merged);
        }
        return RecordingImportResult::merged;
    }

    const StoreCore::Batch batch(_core);
    if (local) {
        // Source material must not be merged into the translation take that has its id.
        incoming.id = newUuid();
    } else {
        // A helper's first copy of a take that has been recorded again since brings its text
        // as every later copy does.
        applyHelperText(incoming, incoming);
        incoming = withAuthorAdoptedMarkers(incoming, localFingerprint);
    }
    if (_progressExcludedPericopeIds.contains(incoming.pericopeId)) {
        incoming.countsTowardProgress = false;
    }
    _table.append(incoming);
    _core.notify(Topic::takes);
    return RecordingImportResult::added;
}

const Take* TakeImporter::heldTake(const QString& id) const {
    // A take whose audio was away at the start still holds its work, which a merge keeps.
    const Take* take = _table.find(id);
    return take ? take : _table.findKeptAside(id);
}

bool TakeImporter::isSourceMaterialOfOwnId(const Take& incoming) const {
    const Take* local = heldTake(incoming.id);
    return incoming.isSource() && incoming.sourceRecordingId.value_or(QString()).isEmpty() &&
           local && !local->isSource();
}

bool TakeImporter::applyHelperText(const Take& incoming, const Take& matched) {
    const QString sourceId = incoming.sourceRecordingId.value_or(QString());
    if (sourceId.isEmpty()) {
        return false;
    }
    const QString localFingerprint = _context.localFingerprint();
    const Take* own =
        differentAudioOwnTake(_table.withSourceId(sourceId), incoming, matched, localFingerprint);
    const auto helped = own ? withHelperText(*own, incoming, localFingerprint) : std::nullopt;
    if (!helped) {
        return false;
    }
    // Must be compared before the store below, because `own` points into the table and replacing
    // the take may change what it points to. Other helper text is stored as well, but new verse
    // markers alone raise the note.
    if (helped->verseMarkers != own->verseMarkers) {
        _helperWorkArrivedIds.insert(helped->id);
        saveHelperWorkArrived();
    }
    store(*helped);
    return true;
}

void TakeImporter::store(const Take& take) {
    if (_table.replace(take)) {
        _core.notify(Topic::takes);
    }
}

void TakeImporter::saveHelperWorkArrived() {
    QStringList ids = _helperWorkArrivedIds.values();
    // A set has no fixed order; sorting makes the same ids give the same saved list.
    ids.sort();
    saveValue(_core, helperWorkKey, ids);
}

} // namespace orvel
