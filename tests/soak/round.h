#pragma once

#include <QString>

namespace orvel::test {

/// One life of the application on the profile in `folder`: it recovers and audits what the last one
/// left, then works until it is killed, with its children, at a moment that the seed decides.
[[noreturn]] void runRound(const QString& folder, quint32 seed);

/// Only recovers and audits, and decodes every take.
void runLastAudit(const QString& folder);

} // namespace orvel::test
