#pragma once

#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"

#include "utils/task.h"

namespace orvel {

/// Notes of one kind and their groups, as grouped last.
template <typename Note>
struct GroupedNotes {
    QList<Note> notes;
    QList<NoteGroup<Note>> groups;
};

/// More notes than this are grouped apart from the window's thread: tens of thousands, as a
/// hostile bundle may give one passage, took most of a second.
constexpr qsizetype mostNotesGroupedInPlace = 2000;
/// Nor more markup than this, in UTF-16 units, in all: each note's is searched for its section and
/// copied into its group's, and a passage's notes of a few hundred megabytes held the window for
/// seconds.
constexpr qsizetype mostNoteMarkupGroupedInPlace = 4 * 1024 * 1024;

/// The groups of `notes`, translator's notes by section and translation notes by reference, when
/// they are known in `grouped` or quick to find, which `grouped` then keeps; none, with `notes`
/// asked for in `pending`, while they are neither.
template <typename Note>
[[nodiscard]] QList<NoteGroup<Note>> noteGroups(const QList<Note>& notes,
                                                GroupedNotes<Note>& grouped, QList<Note>& pending);

/// The groups of `notes`, found apart from the window's thread.
template <typename Note>
[[nodiscard]] QCoro::Task<QList<NoteGroup<Note>>> groupNotesOffThread(QList<Note> notes);

extern template QList<OtnNoteGroup> noteGroups(const QList<OtnNote>&, GroupedNotes<OtnNote>&,
                                               QList<OtnNote>&);
extern template QList<TranslationNoteGroup>
noteGroups(const QList<TranslationNote>&, GroupedNotes<TranslationNote>&, QList<TranslationNote>&);
extern template QCoro::Task<QList<OtnNoteGroup>> groupNotesOffThread(QList<OtnNote>);
extern template QCoro::Task<QList<TranslationNoteGroup>>
    groupNotesOffThread(QList<TranslationNote>);

} // namespace orvel
