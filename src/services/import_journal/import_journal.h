#pragma once

#include "utils/json_fwd.h"
#include "utils/task.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An import that makes several records and files notes in the preferences what it is about to
// make before it makes it, so that the next start can take back an import that a crash cut short,
// or tidy up after one whose records had all landed. Records are written before the files they
// replace are deleted: the undo removes the records, waits until that is durable, and only then
// deletes the files that no record names.

namespace orvel {

class OrvelAppState;
class PreferenceStore;

namespace import_journal_phase {
/// Nothing the import made is to stay: the next start takes it all back.
inline constexpr QStringView importing = u"importing";
/// The import's records are durable. What it made and left empty goes; the rest stays.
inline constexpr QStringView applied = u"applied";
} // namespace import_journal_phase

/// A custom passage, which is filed under its project.
struct ImportJournalPassage {
    QString projectId;
    QString id;

    bool operator==(const ImportJournalPassage&) const = default;
};

/// What one import under way has made, or may have made, so far. Each kind of import keeps its
/// journal under a preference key of its own.
struct ImportJournal {
    /// Names the run; the import may derive its working folders from it.
    QString id;
    QString phase = import_journal_phase::importing.toString();
    /// Active again when the undo takes the project that the import made active.
    QString previousActiveProjectId;
    QStringList projectIds;
    QList<ImportJournalPassage> passages;
    QStringList takeIds;
    /// Full paths up to the end of a name's beginning: every file of that folder whose path starts
    /// so is the import's, and goes unless a record names it.
    QStringList filePrefixes;
    /// Working folders, deleted whole.
    QStringList folders;

    [[nodiscard]] bool isApplied() const { return phase == import_journal_phase::applied; }

    /// None for anything but an object with a text "id" and a known "phase"; lists that are
    /// missing or of the wrong type read as empty.
    [[nodiscard]] static std::optional<ImportJournal> fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ImportJournal&) const = default;
};

/// The keys of the journals stored under `prefix`, as imports that may run side by side keep
/// theirs.
[[nodiscard]] QStringList importJournalKeys(const PreferenceStore& preferences, QStringView prefix);
/// A damaged journal reads as none.
[[nodiscard]] std::optional<ImportJournal> readImportJournal(const PreferenceStore& preferences,
                                                             const QString& key);
/// Writes the journal in this turn's transaction, so that it reaches the disk no later than any
/// record written after it, through the store or the preferences. Enough before a record; before
/// a file, await `writeImportJournal`.
void noteImportJournal(PreferenceStore& preferences, const QString& key,
                       const ImportJournal& journal);
/// Adds one passage or take to the journal as `noteImportJournal` writes it, at the cost of that
/// one: the journal read back holds it.
void noteImportJournalPassage(PreferenceStore& preferences, const QString& key,
                              const ImportJournalPassage& passage);
void noteImportJournalTake(PreferenceStore& preferences, const QString& key, const QString& takeId);
/// True once the journal is durable.
[[nodiscard]] QCoro::Task<bool> writeImportJournal(PreferenceStore& preferences, QString key,
                                                   ImportJournal journal);
[[nodiscard]] QCoro::Task<> clearImportJournal(PreferenceStore& preferences, QString key);

enum class ImportRecovery {
    /// No journal.
    none,
    /// The import had landed; what it left empty is gone.
    finished,
    /// The import was cut short, and what it had made is gone: the user is to be told.
    undone,
};

/// Resolves the journal under `key`, if any, and clears it once everything it names is settled.
/// Waits for the state's load. A take, passage or project goes only when the journal names it; a
/// passage or project that holds a take of someone else's stays; a file goes only when no record
/// names it. Running it again after a crash within it does the same.
[[nodiscard]] QCoro::Task<ImportRecovery>
recoverInterruptedImport(OrvelAppState& state, PreferenceStore& preferences, QString key);

} // namespace orvel
