#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

namespace orvel {

/// The notes of one book in one language, as a notes bundle keeps them. `Note` reads itself with
/// the book's language standing in for a missing one.
template <typename Note>
struct NoteBook {
    QString language;
    qint64 bookNumber = 0;
    QString bookCode;
    QString bookName;
    QList<Note> notes;

    /// `defaultLanguage` stands in for a missing or empty language.
    [[nodiscard]] static NoteBook fromJson(const Json& json, const QString& defaultLanguage);
    /// The same, freeing the tree as it is read.
    [[nodiscard]] static NoteBook fromJson(Json&& json, const QString& defaultLanguage);
    [[nodiscard]] Json toJson() const;
    bool operator==(const NoteBook&) const = default;
};

} // namespace orvel
