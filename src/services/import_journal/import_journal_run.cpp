/*
 * Keeps one import's journal in memory and mirrors its changes to the preferences under a key made
 * of the prefix and a fresh id. `begin` comes first, since `settle` does nothing without it; the
 * notes follow while the import works, then `markApplied` or `markRefused`. `settle` comes last
 * and hands the stored journal to the same recovery that the next start would run through
 * `recoverInterruptedImports`.
 */
#include "services/import_journal/import_journal_run.h"

#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "utils/async.h"
#include "utils/uuid.h"

#include <QLoggingCategory>

#include <stdexcept>
#include <utility>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logImportJournalRun, "orvel.import_journal.run")

} // namespace

ImportJournalRun::ImportJournalRun(OrvelAppState& state, PreferenceStore& preferences,
                                   QStringView keyPrefix)
    : _state(state), _preferences(preferences) {
    _journal.id = newUuid();
    _key = keyPrefix.toString() + _journal.id;
}

QCoro::Task<> ImportJournalRun::begin(std::optional<QString> createdProjectId) {
    _journal.previousActiveProjectId = _state.projects().activeProjectId();
    if (createdProjectId) {
        _journal.projectIds.append(*createdProjectId);
    }
    // Set before the write, so that `settle` still resolves the journal when the write throws.
    _begun = true;
    co_await writeDurably();
}

QCoro::Task<> ImportJournalRun::noteFolder(QString folder) {
    _journal.folders.append(folder);
    co_await writeDurably();
}

QCoro::Task<> ImportJournalRun::noteFilePrefix(QString prefix) {
    _journal.filePrefixes.append(prefix);
    co_await writeDurably();
}

void ImportJournalRun::notePassage(const QString& projectId, const QString& passageId) {
    // Kept in `_journal` as well as in the preferences: a later durable write stores the whole of
    // `_journal` and would otherwise drop this passage.
    _journal.passages.append({.projectId = projectId, .id = passageId});
    noteImportJournalPassage(_preferences, _key, _journal.passages.last());
}

void ImportJournalRun::noteTake(const QString& takeId) {
    _journal.takeIds.append(takeId);
    noteImportJournalTake(_preferences, _key, takeId);
}

void ImportJournalRun::noteMergedTake(const TranslationRecording& before) {
    // Only the first call for a take counts. A second merge would otherwise overwrite the earlier
    // state with one that the import has already changed.
    if (!_mergedTakes.contains(before.id)) {
        _mergedTakes.insert(before.id, before);
    }
}

void ImportJournalRun::noteMergedComments(const QString& takeId) {
    if (!_mergedComments.contains(takeId)) {
        _mergedComments.insert(takeId, _state.comments().takeComments(takeId));
    }
}

void ImportJournalRun::markApplied() {
    _journal.phase = import_journal_phase::applied.toString();
    // The callback holds its own copies of key and journal, so it depends neither on this object
    // nor on later changes to `_journal`.
    _state.saveWithRecords([key = _key, journal = _journal](PreferenceStore& preferences) {
        noteImportJournal(preferences, key, journal);
    });
}

void ImportJournalRun::markRefused() {
    _refused = true;
    _journal.phase = import_journal_phase::importing.toString();
}

QCoro::Task<> ImportJournalRun::settle() {
    if (!_begun) {
        co_return;
    }
    // Unless the disk refused the records, whatever reached the store is durable by now, or is
    // still being saved after a failure of the import itself: then only what stayed empty is taken
    // back. Records that the disk refused go at once, rather than stay in view until the next
    // start takes them away.
    _journal.phase =
        (_refused ? import_journal_phase::importing : import_journal_phase::applied).toString();
    // The recovery reads the journal by its key and never sees `_journal`, so the final phase has
    // to be stored first.
    noteImportJournal(_preferences, _key, _journal);
    if (_refused) {
        // Groups the restored takes and comments; it ends with this block, before the recovery is
        // awaited.
        const auto batch = _state.batch();
        for (const TranslationRecording& before : std::as_const(_mergedTakes)) {
            _state.takes().replaceRecording(before);
        }
        for (const auto& [takeId, before] : _mergedComments.asKeyValueRange()) {
            _state.comments().putBackRefineComments(takeId, before);
        }
    }
    co_await guarded(&_state, recoverInterruptedImport(_state, _preferences, _key));
}

// Stores the journal whole and turns a failed save into an exception, so that a caller cannot go
// on to make what was not noted.
QCoro::Task<> ImportJournalRun::writeDurably() {
    if (!co_await guarded(&_state, writeImportJournal(_preferences, _key, _journal))) {
        throw std::runtime_error("The import's journal could not be saved.");
    }
}

QCoro::Task<bool> recoverInterruptedImports(OrvelAppState& state, PreferenceStore& preferences,
                                            QString keyPrefix) {
    bool undone = false;
    // The keys are listed once, before the first recovery clears a journal. Only `undone` counts
    // towards the result, not `finished`.
    for (const QString& key : importJournalKeys(preferences, keyPrefix)) {
        const ImportRecovery recovery =
            co_await guarded(&state, recoverInterruptedImport(state, preferences, key));
        if (recovery == ImportRecovery::undone) {
            qCInfo(logImportJournalRun) << "An import cut short was taken back:" << key;
            undone = true;
        }
    }
    co_return undone;
}

} // namespace orvel
