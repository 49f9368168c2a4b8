#pragma once

#include <QString>

namespace orvel::test {

/// One life of the application on the profile in `folder`, against the servers that `runServers`
/// keeps in `serversFolder`: it recovers and audits what the last one left, then works until it
/// is killed, with its children, at a moment that the seed decides.
[[noreturn]] void runRound(const QString& folder, quint32 seed, const QString& serversFolder);

/// Only recovers and audits, and decodes every take; then heals the servers and waits until the
/// backup queue is empty, and audits what the backend received.
void runLastAudit(const QString& folder, const QString& serversFolder);

/// A first-run restore on a new profile in `folder`, from the recovery package that the servers'
/// folder keeps: it opens the empty install, asks for every project of the package, and is killed
/// with its children at a moment that the seed decides, before the window acknowledges the
/// restore or after.
[[noreturn]] void runRestoreRound(const QString& folder, quint32 seed,
                                  const QString& serversFolder);

/// Starts that profile again: a restore cut short must have been taken back whole and be offered
/// again, and one that ended must have brought all of the package. Then restores what was taken
/// back, and holds that against the package too.
void runLastRestoreAudit(const QString& folder, const QString& serversFolder);

} // namespace orvel::test
