#pragma once

#include "soak/journal.h"
#include "soak/servers.h"
#include "soak/steward.h"

#include <QStringList>

namespace orvel {
class OrvelAppState;
class PreferenceStore;
} // namespace orvel

namespace orvel::test {

/// The object paths in the stored backup queue, read from the profile's preferences while no
/// application has them open.
[[nodiscard]] QStringList storedBackupQueue(const QString& preferencesPath);
[[nodiscard]] QStringList backupQueueIn(const PreferenceStore& preferences);
/// The last errors of the entries in the queue.
[[nodiscard]] QStringList backupQueueErrorsIn(const PreferenceStore& preferences);

/// Holds the backend's record against the queue: what the queue held and no longer holds was
/// confirmed, and nothing confirmed is sent again. Prints a "FAULT" line for each breach.
void auditBackup(const QStringList& queued, const BackendRecord& record, Journal& journal);

/// Holds the content roots against the journal: exactly one root is active, every bundle folder
/// with a manifest holds the whole bundle, and each acknowledged install is there. Prints a
/// "FAULT" line for each breach.
void auditContent(const StewardPlaces& places, const PreferenceStore& preferences,
                  Journal& journal);

/// Every take has its audio, each acknowledged import's takes are still there, and every saved
/// export and recovery package is a whole archive.
void auditImportsAndExports(const OrvelAppState& state, Journal& journal);

} // namespace orvel::test
