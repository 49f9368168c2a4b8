#pragma once

#include <QString>

namespace orvel::test {

/// One life of the application on a profile of a whole Bible, with its 5,000 takes and 10,000
/// comments: the profile is held from outside as the last life left it, then the window starts
/// and, from its first moment on, backs up or wipes the install now and then, and adds, toggles
/// and removes comments; the application is killed, with its children, mostly within the first
/// second of the start. After a wipe the start must open the welcome, and the profile is made
/// anew.
[[noreturn]] void runWholeBibleRound(const QString& folder, quint32 seed,
                                     const QString& serversFolder);

/// Starts that profile once more without a kill, reads the comments, and holds every take and
/// comment against what the lives were owed, inside the window and from outside.
void runLastWholeBibleAudit(const QString& folder, const QString& serversFolder);

} // namespace orvel::test
