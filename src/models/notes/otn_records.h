#pragma once

#include "models/notes/note_book.h"
#include "models/notes/note_group.h"
#include "utils/json_fwd.h"

#include <QList>
#include <QString>

// Translator notes: per book and language, HTML notes each tied to one verse. A key of the wrong
// JSON type fails the read of the whole book with `JsonError`; the two ids accept any value.

namespace orvel {

struct OtnNote {
    qint64 contentId = 0;
    qint64 referenceId = 0;
    QString version;
    QString title;
    /// One 8-digit verse key.
    QString indexReference;
    QString language;
    QString content;

    /// `defaultLanguage` stands in for a missing or empty language.
    [[nodiscard]] static OtnNote fromJson(const Json& json, const QString& defaultLanguage);
    [[nodiscard]] Json toJson() const;
    bool operator==(const OtnNote&) const = default;
};

using OtnBookContent = NoteBook<OtnNote>;

/// Where a section names none, its reference is the first note's verse key; its text is the
/// first note whole, then the others without their section headings.
using OtnNoteGroup = NoteGroup<OtnNote>;

/// Groups notes by the section their content names, in the order the sections are first met.
[[nodiscard]] QList<OtnNoteGroup> groupOtnNotesBySection(const QList<OtnNote>& notes);

} // namespace orvel
