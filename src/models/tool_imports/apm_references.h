#pragma once

#include "models/takes/translation_verse_marker.h"
#include "models/tool_imports/apm_export.h"

// How an APM passage's book and numbers, its recordings' verse layer and their transcriptions
// become the references, labels and verse markers of takes.

namespace orvel {

/// Empty without a book or with a number below 1.
[[nodiscard]] QString apmIndexReference(std::optional<int> bookNumber, int startChapter,
                                        int startVerse, int endChapter, int endVerse);
[[nodiscard]] QString apmIndexReference(const ApmPassage& passage);
/// "1:1–4", without the book.
[[nodiscard]] QString apmReferenceDisplay(int startChapter, int startVerse, int endChapter,
                                          int endVerse);
[[nodiscard]] QString apmReferenceDisplay(const ApmPassage& passage);
/// In English; empty outside the 66 books.
[[nodiscard]] QString apmCanonicalBookName(std::optional<int> bookNumber);
/// "Luke 1:1–4", else the title, else "Passage " and the id.
[[nodiscard]] QString apmPassageLabel(const ApmPassage& passage);

/// From the layer named "Verse", by position.
[[nodiscard]] QList<TranslationVerseMarker> apmVerseMarkers(const QList<ApmSegmentLayer>& layers,
                                                            const QString& indexReference);
/// The transcription as "\c" and "\v" lines; empty when it marks no verse.
[[nodiscard]] QString apmNormalizeTranscriptionUsfm(const QString& transcription, int endChapter,
                                                    int startChapter);
/// The markers of one recording of the passage, with its transcription spread over them.
[[nodiscard]] QList<TranslationVerseMarker> apmMarkersAndText(const ApmPassage& passage,
                                                              const ApmMedia& media);

} // namespace orvel
