#pragma once

#include "utils/json_fwd.h"

#include <QHash>
#include <QString>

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

/// The "book.json" of a Bible text bundle for one USFM book, with the recordings by chapter.
/// Throws as `canonicalUsfmBook` does.
[[nodiscard]] Json bibleBookFromUsfm(QStringView usfm,
                                     const QHash<int, ChapterRecording>& recordings);

} // namespace orvel
