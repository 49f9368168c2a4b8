#pragma once

#include "models/takes/translation_verse_marker.h"

namespace orvel {

/// What the merge of two marker lists takes from the incoming one.
struct MarkerVerdicts {
    /// Its verses and positions. Otherwise the local ones stay.
    bool timing = false;
    /// Its text where both have one. An empty text never replaces another.
    bool backTranslation = false;
    bool transcription = false;
    /// With the local timing: its markers for verses that the local list lacks.
    bool appendUnmatched = true;
};

/// Merges verse by verse, and orders the result by verse.
[[nodiscard]] QList<TranslationVerseMarker>
mergeVerseMarkers(const QList<TranslationVerseMarker>& local,
                  const QList<TranslationVerseMarker>& incoming, MarkerVerdicts verdicts);

/// Moves markers that were placed on other audio onto one's own take: a known verse goes where
/// `own` has it, and new verses are spread between their known neighbours.
[[nodiscard]] QList<TranslationVerseMarker>
withoutForeignMarkerTiming(QList<TranslationVerseMarker> merged,
                           const QList<TranslationVerseMarker>& own, qint64 ownDurationMs);

} // namespace orvel
