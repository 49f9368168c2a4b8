#pragma once

#include "utils/task.h"

#include <QStringList>

// A received bundle is extracted into a folder of its own and then applied. While that runs, the
// folder is noted in the preferences, so that an import that a crash cut short is resolved at the
// next start: what the import had stored keeps its files, and every file that no record names is
// deleted. The apply stores all its records at once, so the import is then either there whole,
// its takes with their audio, or gone with its files.

namespace orvel {

class OrvelAppState;
class PreferenceStore;

inline constexpr QLatin1StringView bundleImportJournalKey("unfinished_bundle_imports");
/// How the name of the folder that a bundle is extracted into begins, in the recordings folder.
inline constexpr QLatin1StringView bundleImportFolderPrefix("import_");

/// The folders of the imports that have begun and not ended.
[[nodiscard]] QStringList unfinishedBundleImports(PreferenceStore& preferences);
/// Before anything is extracted into `folder`. True once the note is durable.
[[nodiscard]] QCoro::Task<bool> noteBundleImportStarted(PreferenceStore& preferences,
                                                        QString folder);
/// Once the import has been applied or cleaned up. Queued behind what it wrote.
void noteBundleImportEnded(PreferenceStore& preferences, const QString& folder);

/// Resolves the imports that a crash cut short, once every record has been read. True when one of
/// them had stored nothing, so that all it had extracted went, which the user is then told. One
/// whose records are stored is finished quietly. Nothing is deleted while a record cannot be
/// read; the notes then stay for the next start.
[[nodiscard]] QCoro::Task<bool> resolveUnfinishedBundleImports(OrvelAppState& state,
                                                               PreferenceStore& preferences);

} // namespace orvel
