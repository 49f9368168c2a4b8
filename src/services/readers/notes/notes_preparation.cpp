#include "services/readers/notes/notes_preparation.h"

#include "models/content_text/notes_text_cache.h"

#include "utils/async.h"

namespace orvel {

NotesPreparation::NotesPreparation(NotesTextCache& notesText, QObject* parent)
    : QObject(parent), _notesText(notesText) {}

void NotesPreparation::read(const QList<NotesTextRequest>& requests) {
    if (!requests.isEmpty() && !std::exchange(_reading, true)) {
        launch(readTexts(requests));
    }
}

QList<OtnNoteGroup> NotesPreparation::groups(const QList<OtnNote>& notes) {
    return groupsOf(notes);
}

QList<TranslationNoteGroup> NotesPreparation::groups(const QList<TranslationNote>& notes) {
    return groupsOf(notes);
}

template <typename Note>
QList<NoteGroup<Note>> NotesPreparation::groupsOf(const QList<Note>& notes) {
    Grouping<Note>& grouping = groupingOf(notes);
    QList<Note> pending;
    QList<NoteGroup<Note>> groups = noteGroups(notes, grouping.last, pending);
    if (!pending.isEmpty() && pending != grouping.underWay) {
        launch(groupApart(std::move(pending)));
    }
    return groups;
}

QCoro::Task<> NotesPreparation::readTexts(QList<NotesTextRequest> requests) {
    QStringList texts;
    try {
        texts = co_await guarded(this, notesTextsOffThread(requests));
    } catch (const std::exception&) {
        // A note that cannot be read has no text to read, and is not asked for again.
    }
    for (qsizetype index = 0; index < requests.size(); ++index) {
        const NotesTextRequest& request = requests[index];
        _notesText.remember(request.html, request.options, texts.value(index));
    }
    _reading = false;
    emit prepared();
}

template <typename Note>
QCoro::Task<> NotesPreparation::groupApart(QList<Note> notes) {
    // The owner outlives every wait here, or the flow ends at it.
    Grouping<Note>& grouping = groupingOf(notes);
    const quint64 generation = ++grouping.generation;
    grouping.underWay = notes;
    QList<NoteGroup<Note>> groups;
    try {
        groups = co_await guarded(this, groupNotesOffThread(notes));
    } catch (const std::exception&) {
        // Notes that cannot be grouped offer none, and are not asked for again.
    }
    if (generation != grouping.generation) {
        co_return;
    }
    grouping.underWay.clear();
    grouping.last = {.notes = std::move(notes), .groups = std::move(groups)};
    emit prepared();
}

} // namespace orvel
