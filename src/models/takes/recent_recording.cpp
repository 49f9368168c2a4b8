/*
 * Takes the latest of a take's creation time and four optional edit times; an absent time never
 * wins.
 */
#include "models/takes/recent_recording.h"

namespace orvel {

Timestamp lastActivityOf(const TranslationRecording& take) {
    Timestamp latest = take.createdAt;
    for (const auto& edit :
         {take.statusChangedAt, take.btUpdatedAt, take.txUpdatedAt, take.labelUpdatedAt}) {
        if (edit && *edit > latest) {
            latest = *edit;
        }
    }
    return latest;
}

} // namespace orvel
