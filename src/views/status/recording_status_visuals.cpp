#include "views/status/recording_status_visuals.h"

#include "views/kit/theme/colors.h"

namespace orvel {
namespace {

constexpr QColor draftColor = argb(0xFFB45309);
constexpr QColor draftFill = argb(0xFFFFF1D6);
constexpr QColor draftBorder = argb(0xFFF2B661);
constexpr QColor refinedColor = argb(0xFF1E88E5);
constexpr QColor affirmedColor = argb(0xFF388E3C);

constexpr double fillOpacity = 0.18;
constexpr double borderOpacity = 0.6;

RecordingStatusVisuals tinted(Icon icon, const QColor& color) {
    return {icon, color, faded(color, fillOpacity), faded(color, borderOpacity)};
}

} // namespace

RecordingStatusVisuals recordingStatusVisualsFor(RecordingStatus status) {
    switch (status) {
    case RecordingStatus::draft:
        return {Icon::EditNote, draftColor, draftFill, draftBorder};
    case RecordingStatus::refined:
        return tinted(Icon::RateReview, refinedColor);
    case RecordingStatus::affirmed:
        return tinted(Icon::Verified, affirmedColor);
    }
    Q_UNREACHABLE();
}

} // namespace orvel
