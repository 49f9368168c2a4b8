#pragma once

#include "scripture/passage_fitter.h"

namespace orvel {

struct UsfmVerse {
    /// A book outside the 66 is book 0.
    CitedVerses cited;
    QString text;
};

struct UsfmVerses {
    QList<UsfmVerse> verses;
    /// The verse markers without a usable number, or in a chapter without one.
    int unreadable = 0;
    /// The text holds more verses than were asked for, and reading stopped after them.
    bool isCut = false;
};

/// Every verse of a USFM text with its words on one line, up to `maxVerses`. Headings, notes,
/// cross references and word attributes are left out.
[[nodiscard]] UsfmVerses readUsfmVerses(QStringView usfm, qsizetype maxVerses = mostImportedVerses);

/// The verses of a USFM text that lie in the chapters of a passage, as its chip values. A text of
/// more than `mostImportedVerses` gives none.
[[nodiscard]] VerseTextImportResult parseUsfm(QStringView usfm, QStringView indexReference);

} // namespace orvel
