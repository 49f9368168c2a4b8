#pragma once

#include <QList>
#include <QString>

namespace orvel {

/// Notes of one passage that are shown and played as one card: those of one section, or of one
/// reference.
template <typename Note>
struct NoteGroup {
    /// What the notes share: their section's "start-end" or their reference.
    QString reference;
    QString language;
    /// "Genesis 1:1–3".
    QString label;
    QList<Note> notes;
    /// The notes' content as the card shows it.
    QString combinedHtml;
};

} // namespace orvel
