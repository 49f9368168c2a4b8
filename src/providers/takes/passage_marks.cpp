/*
 * Moves ids between two sets so that no passage stays in both, then notifies, even when the call
 * changed nothing.
 */
#include "providers/takes/passage_marks.h"

#include "providers/store/store_core.h"

namespace orvel {

void PassageMarks::markPericopesAsExported(const QSet<QString>& pericopeIds) {
    _newlyImported -= pericopeIds;
    _exported += pericopeIds;
    _core.notify(Topic::passageMarks);
}

void PassageMarks::markPericopesAsNewlyImported(const QSet<QString>& pericopeIds) {
    _exported -= pericopeIds;
    _newlyImported += pericopeIds;
    _core.notify(Topic::passageMarks);
}

} // namespace orvel
