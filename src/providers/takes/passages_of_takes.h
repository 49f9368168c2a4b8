#pragma once

#include "models/takes/recent_recording.h"

namespace orvel {

/// One passage for each range of each reference among the takes, ordered by range, followed by the
/// passages of takes without a reference. The first take of a passage gives it its title.
[[nodiscard]] QList<Pericope> passagesOfTakes(const QList<TranslationRecording>& takes,
                                              const QString& uiLanguage);

/// Each take with the passage of its first range, the latest activity first.
[[nodiscard]] QList<RecentRecording> recentRecordingsOf(const QList<TranslationRecording>& takes,
                                                        const QString& uiLanguage);

} // namespace orvel
