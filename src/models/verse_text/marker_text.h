#pragma once

#include "models/takes/translation_verse_marker.h"
#include "scripture/verse_text.h"

// The texts of a take's verse markers, out to files and back in. A text type is "back_translation"
// or "transcription".

namespace orvel {

struct VerseTextMergeResult {
    /// Sorted by position.
    QList<TranslationVerseMarker> markers;
    /// The verses whose text went to a marker that was there.
    int filled = 0;
    /// The verses that became new markers at the start of the take.
    int added = 0;
};

/// By book, chapter and verse; markers of one verse by position.
[[nodiscard]] QList<TranslationVerseMarker> inVerseOrder(QList<TranslationVerseMarker> markers,
                                                         QStringView indexReference);

[[nodiscard]] QString serializePlainText(QStringView indexReference,
                                         const QList<TranslationVerseMarker>& markers,
                                         QStringView textType);
[[nodiscard]] QString serializeUsfm(QStringView indexReference,
                                    const QList<TranslationVerseMarker>& markers,
                                    QStringView textType);

/// Gives each verse's text to the marker of the same verses, else to the first that starts at its
/// verse, else to a new marker. Blank verses change nothing.
[[nodiscard]] VerseTextMergeResult mergeImportedVerseText(QList<TranslationVerseMarker> markers,
                                                          const QList<VerseText>& verses,
                                                          QStringView textType);

} // namespace orvel
