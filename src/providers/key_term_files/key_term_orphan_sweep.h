#pragma once

#include "utils/task.h"
#include "utils/timestamp.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace orvel {

/// Deletes, on a worker, the files directly in `directoryPath` that were last changed before
/// `freshBefore` and that no pin names. A pin names a file by its name in the key-term folder, or
/// as `isNamed`, asked on the worker, judges its path: it may name the file through a link. Gives
/// the deleted paths.
QCoro::Task<QStringList> runProjectKeyTermOrphanSweep(QString directoryPath, Timestamp freshBefore,
                                                      QSet<QString> pinnedCanonical,
                                                      std::function<bool(const QString&)> isNamed);

} // namespace orvel
