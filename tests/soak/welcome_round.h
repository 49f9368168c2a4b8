#pragma once

#include <QString>

namespace orvel::test {

/// One life of the application on a profile that has never been set up: it walks the first run
/// from the language to the tabs, and is killed, with its children, at a moment that the seed
/// decides. A start after a kill must open the welcome again or the tabs, never a half-made
/// install; once the tabs have opened, every start opens them on the project that was made.
[[noreturn]] void runWelcomeRound(const QString& folder, quint32 seed,
                                  const QString& serversFolder);

/// Starts that profile once more without a kill, and holds it as each start after a kill is held.
void runLastWelcomeAudit(const QString& folder, const QString& serversFolder);

} // namespace orvel::test
