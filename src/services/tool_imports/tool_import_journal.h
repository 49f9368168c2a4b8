#pragma once

#include "services/import_journal/import_journal.h"
#include "utils/task.h"

#include <QString>

#include <optional>

// An import of another tool's export is whole or nothing, across a crash too. Before it makes a
// project, a working folder or files it notes them durably; each passage and take is noted in the
// turn that stores it; and the note that its records landed goes with the last of them. The next
// start takes back what an import cut short had made, or tidies after one that had landed.

namespace orvel {

class OrvelAppState;
class PreferenceStore;

inline constexpr QStringView toolImportJournalPrefix = u"tool_import_journal/";

/// The journal of one import, kept under a key of its own until the import has settled.
class ToolImportJournal {
public:
    ToolImportJournal(OrvelAppState& state, PreferenceStore& preferences);

    /// Names the run: its working folder is named after it.
    [[nodiscard]] const QString& id() const { return _journal.id; }
    [[nodiscard]] QString key() const;
    [[nodiscard]] bool hasBegun() const { return _begun; }

    /// Durable when it returns. A project that the import is to make is named here, before it is
    /// made. Throws when the disk refuses it.
    [[nodiscard]] QCoro::Task<> begin(std::optional<QString> createdProjectId = std::nullopt);
    /// Durable when it returns: before the folder or the files are made.
    [[nodiscard]] QCoro::Task<> noteFolder(QString folder);
    [[nodiscard]] QCoro::Task<> noteFilePrefix(QString prefix);
    /// Noted in the turn that stores the record, which then reaches the disk no sooner.
    void notePassage(const QString& projectId, const QString& passageId);
    void noteTake(const QString& takeId);
    /// The records have been handed to the store: the note goes with them, held by the batch
    /// that holds them.
    void markApplied();
    /// Once the import is over, however it ended: what it made and left empty goes, and so do
    /// its working files. Then the journal is cleared.
    [[nodiscard]] QCoro::Task<> settle();

private:
    [[nodiscard]] QCoro::Task<> writeDurably();

    OrvelAppState& _state;
    PreferenceStore& _preferences;
    ImportJournal _journal;
    bool _begun = false;
};

/// At start: resolves every journal that an import left. True when one was cut short and what it
/// had made has been taken back, which the user is to be told once.
[[nodiscard]] QCoro::Task<bool> recoverInterruptedToolImports(OrvelAppState& state,
                                                              PreferenceStore& preferences);

} // namespace orvel
