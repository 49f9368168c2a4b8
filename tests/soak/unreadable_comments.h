#pragma once

#include <QString>

namespace orvel::test {

/// Starts the window on a profile whose comment rows the disk cannot read, though its takes read,
/// and holds it from the accessibility tree: the store's unreadable page is named and the keyboard
/// alone reaches its retry; a comment made meanwhile is held; once `HEAL` has been written back
/// over the damaged bytes at `OFFSET` of the preference file, the retry reads every comment, and
/// the next start still has the held one.
void runUnreadableComments(const QString& folder, qint64 offset, const QString& healPath);

} // namespace orvel::test
