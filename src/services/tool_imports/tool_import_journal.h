#pragma once

#include "services/import_journal/import_journal_run.h"

// An import of another tool's export is whole or nothing, across a crash too: it keeps a journal
// of what it makes under a key of its own, and the next start takes back what an import cut short
// had made, or tidies after one that had landed.

namespace orvel {

inline constexpr QStringView toolImportJournalPrefix = u"tool_import_journal/";

class ToolImportJournal : public ImportJournalRun {
public:
    ToolImportJournal(OrvelAppState& state, PreferenceStore& preferences)
        : ImportJournalRun(state, preferences, toolImportJournalPrefix) {}
};

/// At start: true when an import had been cut short and has been taken back.
[[nodiscard]] inline QCoro::Task<bool> recoverInterruptedToolImports(OrvelAppState& state,
                                                                     PreferenceStore& preferences) {
    return recoverInterruptedImports(state, preferences, toolImportJournalPrefix.toString());
}

} // namespace orvel
