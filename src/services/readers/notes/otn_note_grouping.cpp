#include "services/readers/notes/otn_note_grouping.h"

#include "utils/async.h"

namespace orvel {

QList<OtnNoteGroup> translatorNoteGroups(const QList<OtnNote>& notes, GroupedOtnNotes& grouped,
                                         QList<OtnNote>& pending) {
    if (grouped.notes == notes) {
        return grouped.groups;
    }
    if (notes.size() > mostNotesGroupedInPlace) {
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
