#pragma once

#include "scripture/passage_fitter.h"

namespace orvel {

struct UsfmVerse {
    /// A book outside the 66 is book 0.
    CitedVerses cited;
    QString text;
};

/// The most markers that a reading takes. A Bible marked word by word, as the richest are, has two
/// or three million; a text of far more holds no Scripture, and a few hundred kilobytes of a
/// compressed file can hold hundreds of millions of them, each a pass of the reader.
inline constexpr qsizetype mostReadUsfmMarkers = 5'000'000;

/// How much of a USFM text a reading takes in before it stops.
struct UsfmReadBounds {
    qsizetype mostVerses = mostImportedVerses;
    qsizetype mostMarkers = mostReadUsfmMarkers;
};

struct UsfmVerses {
    QList<UsfmVerse> verses;
    /// The verse markers without a usable number, or in a chapter without one.
    int unreadable = 0;
    /// The markers read, verse markers included.
    qsizetype markers = 0;
    /// The text holds more verses or markers than the bounds allow, and reading stopped there.
    bool isCut = false;
};

/// Every verse of a USFM text with its words on one line, within `bounds`. Headings, notes, cross
/// references and word attributes are left out.
[[nodiscard]] UsfmVerses readUsfmVerses(QStringView usfm, UsfmReadBounds bounds = {});

/// The verses of a USFM text that lie in the chapters of a passage, as its chip values. A text of
/// more than `mostImportedVerses` verses or `mostReadUsfmMarkers` markers gives none, and says
/// that it was cut.
[[nodiscard]] VerseTextImportResult parseUsfm(QStringView usfm, QStringView indexReference);

} // namespace orvel
