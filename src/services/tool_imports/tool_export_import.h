#pragma once

#include "utils/task.h"

#include <QStringList>

namespace orvel {

class AppFolders;
class OrvelAppState;
class PreferenceStore;
struct ToolImportOptions;

/// The recording tools whose project exports come in.
enum class ToolExportKind { avtt, btt, apm };

/// Where an import of a tool's export takes its takes and files.
struct ToolImportServices {
    OrvelAppState& state;
    PreferenceStore& preferences;
    const AppFolders& folders;
};

/// What an import came to, whatever the tool. Only APM exports bring comments.
struct ToolExportImportOutcome {
    /// Takes the store added or changed.
    int takesImported = 0;
    /// Takes that were there already.
    int takesSkipped = 0;
    int passagesTouched = 0;
    int commentsImported = 0;
    /// Comments without a take to go to, or without text and voice.
    int commentsSkipped = 0;
    /// In English, one per take that could not be imported.
    QStringList errors;
    /// Of `errors`, those that say that a version's audio is not in the export: what the export
    /// lacks rather than what failed here.
    int missingAudio = 0;

    /// Whether something failed here, beyond the audio that the export lacks.
    [[nodiscard]] bool hasFailures() const { return errors.size() > missingAudio; }

    bool operator==(const ToolExportImportOutcome&) const = default;
};

/// Imports the export at `path` into the active project, in one batch of recording updates.
/// Only tools that keep several versions of a take read `importAllTakes`. The import goes on to
/// its end even if the flow that awaits it is dropped meanwhile.
[[nodiscard]] QCoro::Task<ToolExportImportOutcome> importToolExport(ToolImportServices services,
                                                                    ToolExportKind kind,
                                                                    QString path,
                                                                    ToolImportOptions options);

} // namespace orvel
