#pragma once

#include "models/takes/recording_status.h"
#include "views/kit/theme/icon.h"

namespace orvel {

/// The icon and colours that stand for a take's status on every badge, pill and card.
struct RecordingStatusVisuals {
    Icon icon = Icon::None;
    /// Badge fill and accents.
    QColor color;
    QColor fillColor;
    QColor borderColor;
};

[[nodiscard]] RecordingStatusVisuals recordingStatusVisualsFor(RecordingStatus status);

} // namespace orvel
