#pragma once

#include "views/scripture_text/scripture_words.h"

#include <QObject>

#include <optional>

namespace orvel {

/// The selected range of words of a scripture text, from its smaller to its larger word id. Both
/// ends are set, or neither. It tells of a change only when the range changed.
class ScriptureSelectionController : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] const std::optional<ScriptureWordId>& start() const { return _start; }
    [[nodiscard]] const std::optional<ScriptureWordId>& end() const { return _end; }
    [[nodiscard]] bool hasSelection() const { return _start && _end; }
    [[nodiscard]] bool contains(ScriptureWordId id) const {
        return hasSelection() && id >= *_start && id <= *_end;
    }

    /// The words that the selected text is made of. Leaves the selection as it is.
    void setWords(QList<ScriptureWord> words) { _words = std::move(words); }
    [[nodiscard]] const QList<ScriptureWord>& words() const { return _words; }

    void selectWord(ScriptureWordId id) { selectRange(id, id); }
    void selectRange(ScriptureWordId a, ScriptureWordId b);
    void clear();

    /// The selected words, in the order of the text, joined by spaces.
    [[nodiscard]] QString getSelectedText() const;

signals:
    void selectionChanged();

private:
    std::optional<ScriptureWordId> _start;
    std::optional<ScriptureWordId> _end;
    QList<ScriptureWord> _words;
};

/// Selects the words of one verse, from its first word to its last, given the id of its first
/// possible word (the verse key × 1000). A verse without words in the lines changes nothing.
void highlightVerse(ScriptureSelectionController& controller, const QList<UsfmLine>& lines,
                    ScriptureWordId verseStart);

} // namespace orvel
