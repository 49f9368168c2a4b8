#pragma once

#include "utils/task.h"
#include "utils/timestamp.h"

#include <QSet>
#include <QStringList>

namespace orvel {

/// Deletes, on a worker, the files directly in `directoryPath` that were last changed before
/// `freshBefore` and that no pin names. Gives the deleted paths.
QCoro::Task<QStringList> runProjectKeyTermOrphanSweep(QString directoryPath, Timestamp freshBefore,
                                                      QSet<QString> pinnedCanonical);

} // namespace orvel
