#pragma once

#include "models/notes/note_book.h"
#include "models/notes/note_group.h"
#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Translation notes: per book and language, HTML notes each on a verse or a range of verses of
// one book. Read by the rules of the translator notes.

namespace orvel {

/// Start and end of "BBCCCVVV" or "BBCCCVVV-BBCCCVVV" within one book; none for anything else.
[[nodiscard]] std::optional<std::pair<qint64, qint64>> parseNoteRefSpan(QStringView text);

struct TranslationNote {
    qint64 contentId = 0;
    qint64 referenceId = 0;
    QString version;
    /// May end in an ordinal such as " (#2)".
    QString title;
    QString indexReference;
    QString language;
    QString content;
    /// The bounds of `indexReference`; -1 when it does not parse.
    qint64 startRef = -1;
    qint64 endRef = -1;

    /// A note on a whole chapter or book applies to its first verse.
    [[nodiscard]] qint64 effectiveStartRef() const;
    [[nodiscard]] qint64 effectiveEndRef() const;

    [[nodiscard]] static TranslationNote fromJson(const Json& json, const QString& defaultLanguage);
    [[nodiscard]] Json toJson() const;
    bool operator==(const TranslationNote&) const = default;
};

using TranslationNoteBook = NoteBook<TranslationNote>;

/// The notes of one reference, their text every note's content in order.
using TranslationNoteGroup = NoteGroup<TranslationNote>;

/// By language as first met, then by where the reference starts and ends.
[[nodiscard]] QList<TranslationNoteGroup>
groupTranslationNotes(const QList<TranslationNote>& notes);

} // namespace orvel
