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

void NotesPreparation::group(const QList<OtnNote>& notes) {
    if (!notes.isEmpty() && notes != _grouping) {
        launch(groupNotes(notes));
    }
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

QCoro::Task<> NotesPreparation::groupNotes(QList<OtnNote> notes) {
    const quint64 generation = ++_generation;
    _grouping = notes;
    QList<OtnNoteGroup> groups;
    try {
        groups = co_await guarded(this, groupOtnNotesOffThread(notes));
    } catch (const std::exception&) {
        // Notes that cannot be grouped offer none, and are not asked for again.
    }
    if (generation != _generation) {
        co_return;
    }
    _grouping.clear();
    _grouped = {.notes = std::move(notes), .groups = std::move(groups)};
    emit prepared();
}

} // namespace orvel
