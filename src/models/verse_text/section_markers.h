#pragma once

#include "models/takes/translation_verse_marker.h"

namespace orvel {

struct SectionMarkerImportResult {
    /// Sorted by position; empty when the text is no label track.
    QList<TranslationVerseMarker> markers;
};

/// The verse markers of an audio editor's label track.
[[nodiscard]] SectionMarkerImportResult parseSectionMarkers(QStringView text,
                                                            QStringView indexReference);

/// `markers` with the texts that `former` holds for the same verses, as new timings for a take
/// keep what was written for it. The texts of one former marker go to one marker only.
[[nodiscard]] QList<TranslationVerseMarker> withTextsOf(QList<TranslationVerseMarker> markers,
                                                        QList<TranslationVerseMarker> former);

} // namespace orvel
