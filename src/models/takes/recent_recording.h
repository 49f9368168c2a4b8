#pragma once

#include "models/passages/pericope.h"
#include "models/takes/translation_recording.h"

namespace orvel {

/// When the take was made or its status, texts or label last changed. Other edits do not count.
[[nodiscard]] Timestamp lastActivityOf(const TranslationRecording& take);

/// A row of the list of recent takes: the take and the passage it is shown under.
struct RecentRecording {
    TranslationRecording recording;
    Pericope pericope;

    [[nodiscard]] Timestamp lastActivity() const { return lastActivityOf(recording); }

    bool operator==(const RecentRecording&) const = default;
};

} // namespace orvel
