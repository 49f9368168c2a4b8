#pragma once

#include "models/notes/otn_records.h"

#include "utils/task.h"

namespace orvel {

/// Translator's notes and their groups, as grouped last.
struct GroupedOtnNotes {
    QList<OtnNote> notes;
    QList<OtnNoteGroup> groups;
};

/// More notes than this are grouped apart from the window's thread: tens of thousands, as a
/// hostile bundle may give one passage, took most of a second.
constexpr qsizetype mostNotesGroupedInPlace = 2000;
/// Nor more markup than this, in UTF-16 units, in all: each note's is searched for its section and
/// copied into its group's, and a passage's notes of a few hundred megabytes held the window for
/// seconds.
constexpr qsizetype mostNoteMarkupGroupedInPlace = 4 * 1024 * 1024;

/// The groups of `notes` when they are known in `grouped` or quick to find, which `grouped` then
/// keeps; none, with `notes` asked for in `pending`, while they are neither.
[[nodiscard]] QList<OtnNoteGroup> translatorNoteGroups(const QList<OtnNote>& notes,
                                                       GroupedOtnNotes& grouped,
                                                       QList<OtnNote>& pending);

/// The groups of `notes`, found apart from the window's thread.
[[nodiscard]] QCoro::Task<QList<OtnNoteGroup>> groupOtnNotesOffThread(QList<OtnNote> notes);

} // namespace orvel
