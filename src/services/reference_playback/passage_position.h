#pragma once

#include "models/references/passage_timeline.h"
#include "models/references/verse_window.h"

#include <QtGlobal>

#include <optional>

namespace orvel {

/// What an engine position in one of a passage's chapter files means for the passage's playhead,
/// on either tab.
struct PassagePositionStep {
    enum class Kind {
        /// The position is of no file of the passage, or of another file than the one playing.
        ignore,
        /// The playhead moves to `passageMs`.
        show,
        /// The stretch played on its own reached its end.
        finishPreview,
        /// The file is over and the next one follows.
        nextFile,
        /// The last file is over.
        end,
    };

    Kind kind = Kind::ignore;
    qint64 passageMs = 0;

    bool operator==(const PassagePositionStep&) const = default;
};

/// The step for `fileMs` in the file of `segment`, while `preview` is played on its own.
[[nodiscard]] PassagePositionStep passagePositionStep(const PassageTimeline& timeline, int segment,
                                                      qint64 fileMs,
                                                      const std::optional<VerseWindow>& preview);

} // namespace orvel
