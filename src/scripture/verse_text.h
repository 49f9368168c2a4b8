#pragma once

#include "scripture/verse_numbering.h"

namespace orvel {

enum class VerseTextFormat { plainText, usfm };

/// The longest text of one verse or section that an import takes in, or that a section's field
/// takes typed or pasted, in UTF-16 units: the text of a long chapter twice over, for a take that
/// is one section. A field lays out its whole text at
/// once, and a longer one, above all one without a break in it, would hold the window.
inline constexpr qsizetype maxImportedVerseTextLength = 50'000;

/// The most verses that an import reads. A whole Bible with its deuterocanon has fewer than 40,000,
/// and a text of more, even in two kinds of text, is no Scripture: a few kilobytes of a compressed
/// file can hold millions of empty verses, each of which would take a hundred bytes or more to
/// read.
inline constexpr qsizetype mostImportedVerses = 100'000;

/// The longest stored text of one section that a field takes whole, to be typed into, in UTF-16
/// units. One stored before there was a limit may run past the limit; one longer than this is
/// kept as it is, but only its start is shown: laid out whole, it could hold the window for
/// seconds.
inline constexpr qsizetype maxEditedVerseTextLength = 2 * maxImportedVerseTextLength;

/// The text of one verse or bridge. The verses are chip values (see `VerseNumbering`).
struct VerseText {
    int verseStart = 0;
    std::optional<int> verseEnd;
    QString text;

    bool operator==(const VerseText&) const = default;
};

struct VerseTextImportResult {
    QList<VerseText> verses;
    /// The verses that could not be read, or that belong to another book or chapter.
    int skipped = 0;
    /// The text held more than an import reads, and none of it was taken.
    bool isCut = false;

    bool operator==(const VerseTextImportResult&) const = default;
};

/// A text on one line, with the verses that it stands for.
struct PlacedVerseText {
    VerseText verse;
    VerseSpan span;
};

[[nodiscard]] bool looksLikeUsfm(QStringView text, QStringView fileName = {});

/// Trims, and turns each run of line breaks, tabs and spaces into one space.
[[nodiscard]] QString flattenVerseText(QStringView text);

/// What the writers write: the verses that have text, flattened, in verse order.
[[nodiscard]] QList<PlacedVerseText> placeVerseTexts(const VerseNumbering& numbering,
                                                     const QList<VerseText>& verses);

/// "16" or "16-18".
[[nodiscard]] QString verseNumbersText(int verse, std::optional<int> endVerse);

} // namespace orvel
