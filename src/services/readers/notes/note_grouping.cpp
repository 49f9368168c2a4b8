/*
 * Groups a passage's notes on the caller's thread while they are few and short, and otherwise
 * hands them back for a worker. The last result is tried first, then the limits. Both ways run the
 * same groupOfKind overloads, so they group alike.
 */
#include "services/readers/notes/note_grouping.h"

#include "utils/async.h"

namespace orvel {
namespace {

QList<OtnNoteGroup> groupOfKind(const QList<OtnNote>& notes) {
    return groupOtnNotesBySection(notes);
}

QList<TranslationNoteGroup> groupOfKind(const QList<TranslationNote>& notes) {
    return groupTranslationNotes(notes);
}

template <typename Note>
qsizetype markupSize(const QList<Note>& notes) {
    qsizetype size = 0;
    for (const Note& note : notes) {
        size += note.content.size();
    }
    return size;
}

} // namespace

template <typename Note>
QList<NoteGroup<Note>> noteGroups(const QList<Note>& notes, GroupedNotes<Note>& grouped,
                                  QList<Note>& pending) {
    // Compared by content, so an equal list in another object also hits; an empty list equals a
    // fresh `grouped`.
    if (grouped.notes == notes) {
        return grouped.groups;
    }
    // 2000 notes still pass and 2001 do not. The count comes first, so an overlong list is not
    // walked for its markup.
    if (notes.size() > mostNotesGroupedInPlace ||
        markupSize(notes) > mostNoteMarkupGroupedInPlace) {
        pending = notes;
        return {};
    }
    grouped = {.notes = notes, .groups = groupOfKind(notes)};
    return grouped.groups;
}

template <typename Note>
QCoro::Task<QList<NoteGroup<Note>>> groupNotesOffThread(QList<Note> notes) {
    co_return co_await offThread([notes = std::move(notes)] { return groupOfKind(notes); });
}

// The templates are defined here, so each kind of note must be instantiated here too.
template QList<OtnNoteGroup> noteGroups(const QList<OtnNote>&, GroupedNotes<OtnNote>&,
                                        QList<OtnNote>&);
template QList<TranslationNoteGroup>
noteGroups(const QList<TranslationNote>&, GroupedNotes<TranslationNote>&, QList<TranslationNote>&);
template QCoro::Task<QList<OtnNoteGroup>> groupNotesOffThread(QList<OtnNote>);
template QCoro::Task<QList<TranslationNoteGroup>> groupNotesOffThread(QList<TranslationNote>);

} // namespace orvel
