/*
 * Groups translator's notes by section at once when they are within the limits, and otherwise
 * reports them as pending for a worker that groups them the same way.
 */
#include "services/readers/notes/otn_note_grouping.h"

#include "utils/async.h"

namespace orvel {
namespace {

qsizetype markupSize(const QList<OtnNote>& notes) {
    qsizetype size = 0;
    for (const OtnNote& note : notes) {
        size += note.content.size();
    }
    return size;
}

} // namespace

QList<OtnNoteGroup> translatorNoteGroups(const QList<OtnNote>& notes, GroupedOtnNotes& grouped,
                                         QList<OtnNote>& pending) {
    if (grouped.notes == notes) {
        return grouped.groups;
    }
    // Either limit is enough to put the notes off. `grouped` then keeps its earlier notes and
    // groups.
    if (notes.size() > mostNotesGroupedInPlace ||
        markupSize(notes) > mostNoteMarkupGroupedInPlace) {
        pending = notes;
        return {};
    }
    grouped = {.notes = notes, .groups = groupOtnNotesBySection(notes)};
    return grouped.groups;
}

QCoro::Task<QList<OtnNoteGroup>> groupOtnNotesOffThread(QList<OtnNote> notes) {
    co_return co_await offThread(
        [notes = std::move(notes)] { return groupOtnNotesBySection(notes); });
}

} // namespace orvel
