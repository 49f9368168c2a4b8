#include "models/verse_text/section_markers.h"

#include "scripture/label_track.h"

#include <QHash>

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
    // For each run of verses, the former markers not yet drawn on, the earliest last. Stored or
    // received markers may give a single verse an end of its own.
    const auto versesOf = [](const TranslationVerseMarker& marker) {
        return std::pair(marker.verseStart, marker.endOfRange().value_or(marker.verseStart));
    };
    QHash<std::pair<int, int>, QList<qsizetype>> unused;
    for (qsizetype index = former.size() - 1; index >= 0; --index) {
        unused[versesOf(former[index])].append(index);
    }
    for (TranslationVerseMarker& marker : markers) {
        const auto same = unused.find(versesOf(marker));
        if (same != unused.end() && !same->isEmpty()) {
            const TranslationVerseMarker& old = former[same->takeLast()];
            marker.backTranslation = old.backTranslation;
            marker.transcription = old.transcription;
        }
    }
    return markers;
}

} // namespace orvel
