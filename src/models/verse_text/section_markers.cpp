#include "models/verse_text/section_markers.h"

#include "scripture/label_track.h"

#include <algorithm>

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

QList<TranslationVerseMarker> withTextsOf(QList<TranslationVerseMarker> markers,
                                          QList<TranslationVerseMarker> former) {
    former = sortTranslationVerseMarkersByPosition(std::move(former));
    for (TranslationVerseMarker& marker : markers) {
        const auto same = std::ranges::find_if(former, [&marker](const auto& old) {
            // Stored or received markers may give a single verse an end of its own.
            return old.verseStart == marker.verseStart && old.endOfRange() == marker.endOfRange();
        });
        if (same != former.end()) {
            marker.backTranslation = same->backTranslation;
            marker.transcription = same->transcription;
            former.erase(same);
        }
    }
    return markers;
}

} // namespace orvel
