#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/term_marks/passage_key_terms.h"
#include "utils/timestamp.h"
#include "views/kit/ui.h"

#include <QHash>
#include <QWidget>

namespace orvel {

class Clock;
class FadingChipRow;
class IconButton;
class TermMarkChip;
class TermMarkTrash;

/// What a screen reader says for a term, also for one that has no text.
[[nodiscard]] QString passageTermSpokenWord(const PassageTermOption& option,
                                            const AppLocalizations& l10n);

struct TermMarkStripState {
    QList<PassageTermOption> options{};
    /// By term id; a term with a count is marked.
    QHash<QString, int> markCounts{};
    /// The mark that the remove button would remove.
    std::optional<TakeTermMark> selectedMark{};
    bool canOpenCatalog = true;
    /// Only announced: the host refuses what it must, and dims the strip.
    bool enabled = true;

    bool operator==(const TermMarkStripState&) const = default;
};

/// A chip for each key term of a passage that shows how often the take has it marked, a button for
/// all the other terms, and a trash target. It decides nothing about the take.
class TermMarkStrip final : public QWidget {
    Q_OBJECT

public:
    /// Taps are told apart by `clock`.
    TermMarkStrip(const Ui& ui, const Clock& clock);

    void setState(TermMarkStripState state);

signals:
    /// A double tap counts once.
    void termTapped(const QString& termId);
    /// Also a right click and the menu key.
    void termLongPressed(const QString& termId);
    void catalogRequested();
    void removeRequested();

private:
    void refresh();
    void present(TermMarkChip& chip, const PassageTermOption& option) const;
    /// Makes the chips afresh when the terms or their order changed.
    void matchChips();
    [[nodiscard]] QWidget* makeChip(int index);
    void tap(const QString& termId);

    Ui _ui;
    const Clock& _clock;
    TermMarkStripState _state;
    /// Those made so far, in the order of the options.
    QList<TermMarkChip*> _chips;
    QStringList _chipTermIds;
    IconButton* _more;
    FadingChipRow* _row;
    TermMarkTrash* _trash;
    QString _lastTappedTermId;
    std::optional<Timestamp> _lastTapAt;
};

} // namespace orvel
