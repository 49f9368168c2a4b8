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

} // namespace orvel
