#pragma once

#include "services/readers/notes/notes_text_reading.h"
#include "services/readers/notes/otn_note_grouping.h"

#include "utils/task.h"

#include <QObject>

namespace orvel {

class NotesTextCache;

/// Groups translator notes too many for the window's thread, and reads notes too long for it, on
/// workers, for a tab that lists them. What they give is kept, and `prepared` tells the tab that
/// a listing may now find more.
class NotesPreparation : public QObject {
    Q_OBJECT

public:
    explicit NotesPreparation(NotesTextCache& notesText, QObject* parent = nullptr);

    /// Reads the texts that `requests` name, unless a reading is under way.
    void read(const QList<NotesTextRequest>& requests);
    /// Groups `notes`, unless they are being grouped already. A later grouping overtakes an
    /// earlier one, which is then dropped when it ends.
    void group(const QList<OtnNote>& notes);

    /// The notes last grouped, and their groups, which a listing keeps up to date.
    [[nodiscard]] GroupedOtnNotes& grouped() { return _grouped; }

signals:
    void prepared();

private:
    [[nodiscard]] QCoro::Task<> readTexts(QList<NotesTextRequest> requests);
    [[nodiscard]] QCoro::Task<> groupNotes(QList<OtnNote> notes);

    NotesTextCache& _notesText;
    bool _reading = false;
    GroupedOtnNotes _grouped;
    /// The notes being grouped, and the number of the latest grouping.
    QList<OtnNote> _grouping;
    quint64 _generation = 0;
};

} // namespace orvel
