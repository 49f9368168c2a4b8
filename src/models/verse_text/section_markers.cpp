#include "models/verse_text/section_markers.h"

#include "scripture/label_track.h"

namespace orvel {

SectionMarkerImportResult parseSectionMarkers(QStringView text, QStringView indexReference) {
    QList<TranslationVerseMarker> markers;
    for (const auto& label : parseLabelTrack(text, indexReference)) {
        markers.append({.verseStart = label.verseStart,
                        .verseEnd = label.verseEnd,
                        .positionMs = label.positionMs});
    }
    return {sortTranslationVerseMarkersByPosition(std::move(markers))};
}

} // namespace orvel
