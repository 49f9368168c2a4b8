#pragma once

#include "services/tool_imports/tool_export_import.h"
#include "support/child_test.h"
#include "support/state/test_install.h"

#include <QString>

// What the tests that kill an import, and start again, share.

namespace orvel::test {

/// Takes back, as a start does, what an import cut short had made.
void recoverAsAStartDoes(ReopenedInstall& install);

/// Imports the export at `path` into the active project, as the application does.
[[nodiscard]] QCoro::Task<ToolExportImportOutcome> importInto(ReopenedInstall& install,
                                                              ToolExportKind kind, QString path);

/// In a child: starts as the application does, says "importing", then imports the export again
/// and again, the first time into a new and empty project "p1", after that finding every take
/// present. Never returns.
void importOverAndOver(const QString& base, ToolExportKind kind, const QString& path,
                       const QString& fingerprint);

/// After a kill and the next start: no journal is left, no staging folder whose name matches
/// `stagingPattern`, and each passage of "p1" has one take, whose file is whole. Gives the number
/// of passages.
qsizetype expectNothingHalfMade(ReopenedInstall& install, const QString& stagingPattern, int life);

/// Kills the child five times, each at a random moment within eight seconds of its saying
/// "importing", and checks after each next start that nothing is half made.
void killImportsAndCheckEachStart(const ChildTest& child, const QString& stagingPattern);

/// `killImportsAndCheckEachStart`, then, after one more start, imports the export at `path` to its
/// end and checks that nothing is half made. Gives the number of passages.
qsizetype killImportsThenImportToTheEnd(const ChildTest& child, ToolExportKind kind,
                                        const QString& path, const QString& stagingPattern);

} // namespace orvel::test
