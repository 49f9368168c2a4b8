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

} // namespace orvel::test
