#pragma once

#include "models/takes/recent_recording.h"

#include <vector>

namespace orvel {

/// One passage for each range of each reference among the takes, ordered by range, followed by the
/// passages of takes without a reference. The first take of a passage gives it its title.
[[nodiscard]] QList<Pericope> passagesOfTakes(const std::vector<const TranslationRecording*>& takes,
                                              const QString& uiLanguage);

/// Each take with the passage of its first range, the latest activity first.
[[nodiscard]] QList<RecentRecording>
recentRecordingsOf(const std::vector<const TranslationRecording*>& takes,
                   const QString& uiLanguage);

} // namespace orvel
