/*
 * Keeps one import's journal in memory and writes it whole under its own key after each change.
 * `begin` comes first; folders and file prefixes are awaited until saved, while passages and takes
 * are noted without waiting. `markApplied` ties the applied phase to the records, and `settle`
 * hands the journal to the recovery that also runs for journals left over.
 */
#include "services/tool_imports/tool_import_journal.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "utils/async.h"
#include "utils/uuid.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logToolImportJournal, "orvel.tool_import.journal")

} // namespace

ToolImportJournal::ToolImportJournal(OrvelAppState& state, PreferenceStore& preferences)
    : _state(state), _preferences(preferences) {
    _journal.id = newUuid();
}

QString ToolImportJournal::key() const {
    return toolImportJournalPrefix.toString() + _journal.id;
}

QCoro::Task<> ToolImportJournal::begin(std::optional<QString> createdProjectId) {
    _journal.previousActiveProjectId = _state.projects().activeProjectId();
    if (createdProjectId) {
        _journal.projectIds.append(*createdProjectId);
    }
    // Set before the write, so that `settle` does its work even when this first write fails.
    _begun = true;
    co_await writeDurably();
}

QCoro::Task<> ToolImportJournal::noteFolder(QString folder) {
    _journal.folders.append(folder);
    co_await writeDurably();
}

QCoro::Task<> ToolImportJournal::noteFilePrefix(QString prefix) {
    _journal.filePrefixes.append(prefix);
    co_await writeDurably();
}

void ToolImportJournal::notePassage(const QString& projectId, const QString& passageId) {
    _journal.passages.append({.projectId = projectId, .id = passageId});
    noteImportJournal(_preferences, key(), _journal);
}

void ToolImportJournal::noteTake(const QString& takeId) {
    _journal.takeIds.append(takeId);
    noteImportJournal(_preferences, key(), _journal);
}

void ToolImportJournal::markApplied() {
    _journal.phase = import_journal_phase::applied.toString();
    // Key and journal are captured as copies, so what is written is the journal as it stood at
    // this call.
    _state.saveWithRecords([key = key(), journal = _journal](PreferenceStore& preferences) {
        noteImportJournal(preferences, key, journal);
    });
}

QCoro::Task<> ToolImportJournal::settle() {
    // An import that did not begin has nothing to settle.
    if (!_begun) {
        co_return;
    }
    // Whatever reached the store is durable by now, or the batch's failure said otherwise and it
    // is still being saved: either way only what stayed empty is taken back.
    _journal.phase = import_journal_phase::applied.toString();
    // The phase must be noted before the recovery, which is given only the key and not this
    // object's journal.
    noteImportJournal(_preferences, key(), _journal);
    co_await guarded(&_state, recoverInterruptedImport(_state, _preferences, key()));
}

QCoro::Task<> ToolImportJournal::writeDurably() {
    if (!co_await guarded(&_state, writeImportJournal(_preferences, key(), _journal))) {
        throw std::runtime_error("The import's journal could not be saved.");
    }
}

QCoro::Task<bool> recoverInterruptedToolImports(OrvelAppState& state,
                                                PreferenceStore& preferences) {
    // One import taken back is enough for true; the remaining journals are still gone through.
    bool undone = false;
    for (const QString& key : importJournalKeys(preferences, toolImportJournalPrefix)) {
        const ImportRecovery recovery =
            co_await guarded(&state, recoverInterruptedImport(state, preferences, key));
        if (recovery == ImportRecovery::undone) {
            qCInfo(logToolImportJournal) << "An import cut short was taken back";
            undone = true;
        }
    }
    co_return undone;
}

} // namespace orvel
