#pragma once

#include "services/readers/notes/note_grouping.h"
#include "services/readers/notes/notes_text_reading.h"

#include "utils/task.h"

#include <QObject>

namespace orvel {

class NotesTextCache;

/// Groups notes too many for the window's thread, and reads notes too long for it, on workers,
/// for a tab that lists them. What they give is kept, and `prepared` tells the tab that a listing
/// may now find more.
class NotesPreparation : public QObject {
    Q_OBJECT

public:
    explicit NotesPreparation(NotesTextCache& notesText, QObject* parent = nullptr);

    /// Reads the texts that `requests` name, unless a reading is under way.
    void read(const QList<NotesTextRequest>& requests);
    /// The groups of `notes` when they were grouped last or are quick to group. Otherwise none
    /// for now: they are grouped on a worker, unless they are being grouped already, and a later
    /// grouping of the same kind overtakes an earlier one, which is then dropped when it ends.
    [[nodiscard]] QList<OtnNoteGroup> groups(const QList<OtnNote>& notes);
    [[nodiscard]] QList<TranslationNoteGroup> groups(const QList<TranslationNote>& notes);

signals:
    void prepared();

private:
    /// The notes of one kind as grouped last, those being grouped, and the number of the latest
    /// grouping.
    template <typename Note>
    struct Grouping {
        GroupedNotes<Note> last;
        QList<Note> underWay;
        quint64 generation = 0;
    };

    [[nodiscard]] Grouping<OtnNote>& groupingOf(const QList<OtnNote>&) { return _translatorNotes; }
    [[nodiscard]] Grouping<TranslationNote>& groupingOf(const QList<TranslationNote>&) {
        return _translationNotes;
    }
    template <typename Note>
    [[nodiscard]] QList<NoteGroup<Note>> groupsOf(const QList<Note>& notes);
    [[nodiscard]] QCoro::Task<> readTexts(QList<NotesTextRequest> requests);
    template <typename Note>
    [[nodiscard]] QCoro::Task<> groupApart(QList<Note> notes);

    NotesTextCache& _notesText;
    bool _reading = false;
    Grouping<OtnNote> _translatorNotes;
    Grouping<TranslationNote> _translationNotes;
};

} // namespace orvel
