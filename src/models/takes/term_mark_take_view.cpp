/*
 * Copies out of a take the fields that a key-term view shows, and reduces its verse markers to
 * points without texts. Reading the markers here decodes them if the take still holds them as
 * stored text.
 */
#include "models/takes/term_mark_take_view.h"

#include "models/takes/translation_recording.h"

namespace orvel {

TermMarkTakeView termMarkTakeViewOf(const TranslationRecording& take) {
    QList<TermMarkVersePoint> points;
    points.reserve(take.verseMarkers.size());
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        // Filled by place, so the order must stay that of the fields in TermMarkVersePoint.
        points.append({marker.positionMs, marker.verseStart, marker.verseEnd});
    }
    return {
        .id = take.id,
        .filePath = take.filePath,
        .durationMs = take.durationMs,
        .indexReference = take.indexReference,
        .createdAt = take.createdAt,
        .isDeleted = take.isDeleted(),
        .isSource = take.isSource(),
        .termMarks = take.termMarks,
        .termDenials = take.termDenials,
        .pericopeId = take.pericopeId,
        .label = take.label,
        .versePoints = std::move(points),
    };
}

} // namespace orvel
