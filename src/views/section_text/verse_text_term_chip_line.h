#pragma once

#include "models/key_terms/key_term_map.h"
#include "models/term_marks/term_marks_by_verse.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class FlowLayout;

/// A chip for each key term that is spoken in one section. Without any it takes no room.
class VerseTextTermChipLine : public QWidget {
    Q_OBJECT

public:
    explicit VerseTextTermChipLine(const Ui& ui);

    /// A transcription shows the terms' renderings, and a back translation their source words.
    void setGroups(const QList<VerseTextTermChipGroup>& groups, const KeyTermMap& terms,
                   bool isTranscription);

signals:
    void groupTapped(const orvel::VerseTextTermChipGroup& group);
    /// A long press or a right click, with the first mark of its group.
    void markHeld(const orvel::TakeTermMark& mark);

private:
    class TermChip;

    Ui _ui;
    FlowLayout* _flow;
    QList<VerseTextTermChipGroup> _groups;
    QList<TermChip*> _chips;
};

} // namespace orvel
