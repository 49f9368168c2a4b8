#pragma once

#include "utils/turn_queue.h"

#include <QObject>

namespace orvel {

class StoreContext;
class StoreCore;
class TakeTable;

/// Corrects takes that earlier imports stored wrongly. Both repairs are for after the load, and
/// again whenever the local identity changes; without an identity they do nothing.
class TakeRepairs : public QObject {
public:
    TakeRepairs(StoreCore& core, const StoreContext& context, TakeTable& table);

    /// Gives a take back to its author when it was stamped with the local identity on import, and
    /// nobody here has worked on it since.
    void repairRestampedAuthorRecordings();

    /// Where a take carries the checksum of the file it was converted from, puts in that of its
    /// own audio. Runs queue behind each other, and stop when the identity changes.
    QCoro::Task<> repairImportedChecksums();

private:
    StoreCore& _core;
    const StoreContext& _context;
    TakeTable& _table;
    TurnQueue _checksumRuns;
};

} // namespace orvel
