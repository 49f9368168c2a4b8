#pragma once

#include "models/projects/project.h"
#include "models/take_merge/take_edits.h"
#include "models/takes/translation_recording.h"

#include <QList>
#include <QStringList>

// Where the verses of a text export go when it comes back: each verse to the take that the export
// would have drawn it from.

namespace orvel {

/// One verse, or a bridge within a chapter, of one text type as a text export holds it.
struct ImportedVerseText {
    /// "back_translation" or "transcription".
    QString textType;
    int book = 0;
    int chapter = 0;
    int verse = 0;
    std::optional<int> endVerse;
    /// Flattened, never empty.
    QString text;

    bool operator==(const ImportedVerseText&) const = default;
};

struct UsfmTextImportResult {
    /// The takes that received text.
    int recordingsUpdated = 0;
    /// The references whose text found no take of the project that covers them, in verse order.
    QStringList missingReferences;
    /// The references whose passage has a take, but no marker for the verse, in verse order.
    QStringList unmarkedReferences;
    /// The live takes of the project that name no verses, and so could take no text.
    int recordingsWithoutRange = 0;

    bool operator==(const UsfmTextImportResult&) const = default;
};

/// The new markers of one take, and the markers they were placed on.
struct PlacedVerseTextEdit {
    QString takeId;
    QList<TranslationVerseMarker> placedOn;
    VerseTextEdit edit;
};

struct UsfmTextPlacement {
    UsfmTextImportResult result;
    /// For the takes whose text changes, in the order of the takes.
    QList<PlacedVerseTextEdit> edits;
};

/// Pure. A verse goes to the first take, among the project's live takes whose reference covers
/// it, that marks exactly that verse or bridge: the passage's published take first, then the
/// newer. A text equal to the stored one changes nothing.
[[nodiscard]] UsfmTextPlacement placeImportedVerseTexts(const Project& project,
                                                        const QList<TranslationRecording>& takes,
                                                        const QList<ImportedVerseText>& verses);

/// Pure. The placed texts carried onto the markers that the take holds now, which may have been
/// moved, added, removed or typed in since they were placed: each text goes to the marker of the
/// same verses, unless that marker's own text of its type has changed meanwhile. None when no text
/// changes.
[[nodiscard]] std::optional<VerseTextEdit>
carryPlacedVerseTexts(const PlacedVerseTextEdit& placed,
                      const QList<TranslationVerseMarker>& current);

/// "MRK 1:3" or, for verses that follow each other in one chapter, "MRK 1:3-5".
[[nodiscard]] QStringList formatImportedReferences(QList<ImportedVerseText> verses);

} // namespace orvel
