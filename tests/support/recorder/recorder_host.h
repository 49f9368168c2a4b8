#pragma once

#include "services/recorder/recorder_options.h"
#include "utils/promise.h"

namespace orvel::test {

/// A passage of three verses, with one key term of its own and one more in the project.
[[nodiscard]] RecorderOptions threeVerseOptions();

/// Stands in for the screen around a recorder, and notes down what it is told.
struct ScriptedRecorderHost {
    QList<SentTake> sent{};
    int cancelled = 0;
    std::optional<PendingTake> discarded{};
    QList<bool> micActive{};
    bool dirty = false;
    QList<double> extractedWaveform{};
    QStringList openedTerms{};
    LiveTermAccess liveAccess{};

    bool failsToStore = false;
    /// Storing waits for this, as a store that cannot reach its disk does.
    std::optional<Promise<>> storeHeldBy{};
    /// Runs at the end of storing a take.
    std::function<void()> afterStoring{};
    std::optional<QString> catalogChoice{};

    [[nodiscard]] RecorderHost callbacks();
};

} // namespace orvel::test
