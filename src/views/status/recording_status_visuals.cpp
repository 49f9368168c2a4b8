/*
 * Maps each recording status to an icon and three colours: draft has colours of its own, while the
 * others derive fill and border by fading one base colour.
 */
#include "views/status/recording_status_visuals.h"

#include "views/kit/theme/colors.h"

namespace orvel {
namespace {

constexpr double fillOpacity = 0.18;
constexpr double borderOpacity = 0.6;

RecordingStatusVisuals tinted(Icon icon, const QColor& color) {
    return {icon, color, faded(color, fillOpacity), faded(color, borderOpacity)};
}

} // namespace

RecordingStatusVisuals recordingStatusVisualsFor(RecordingStatus status) {
    switch (status) {
    case RecordingStatus::draft:
        return {Icon::EditNote, colors::draft, colors::draftContainer, colors::draftOutline};
    case RecordingStatus::refined:
        return tinted(Icon::RateReview, colors::refined);
    case RecordingStatus::affirmed:
        return tinted(Icon::Verified, colors::affirmed);
    }
    // Reaching this is undefined behaviour, so a new status needs its own case above.
    Q_UNREACHABLE();
}

} // namespace orvel
