#pragma once

#include "utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

/// The recording of one chapter: its address, and optionally a label track that times its
/// verses, one "start end label" line per verse with the verse number in the label.
struct ChapterRecording {
    QString url;
    std::optional<QString> labels;
};

/// The book of a USFM text by its "\id" code. Throws `std::runtime_error`, saying why, for a text
/// without one or for a book outside the 66 (deuterocanon, front matter, glossary and the like).
[[nodiscard]] int canonicalUsfmBook(QStringView usfm);

/// A book packed from USFM.
struct PackedBibleBook {
    /// The "book.json" of its bundle.
    Json book;
    /// Where a note, cross reference or the like that the text never closed was ended, as
    /// "ISA 33:1: \f is not closed; it ends at \c 34".
    QStringList closedAsides;
};

/// The "book.json" of a Bible text bundle for one USFM book, with the recordings by chapter. A
/// note that is not closed ends at the next verse, chapter or paragraph. Throws as
/// `canonicalUsfmBook` does.
[[nodiscard]] PackedBibleBook bibleBookFromUsfm(QStringView usfm,
                                                const QHash<int, ChapterRecording>& recordings);

} // namespace orvel
