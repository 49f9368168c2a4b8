/*
 * Holds one range of word ids for a scripture text and turns it back into words on request. The
 * range changes through `selectRange` and `clear`, which emit only when the ends differ from
 * before, while `getSelectedText` can find only words that `setWords` has supplied.
 */
#include "views/scripture_text/scripture_selection_controller.h"

namespace orvel {

void ScriptureSelectionController::selectRange(ScriptureWordId a, ScriptureWordId b) {
    const auto [low, high] = std::minmax(a, b);
    if (_start == low && _end == high) {
        return;
    }
    _start = low;
    _end = high;
    emit selectionChanged();
}

void ScriptureSelectionController::clear() {
    if (!_start && !_end) {
        return;
    }
    _start.reset();
    _end.reset();
    emit selectionChanged();
}

QString ScriptureSelectionController::getSelectedText() const {
    QStringList selected;
    for (const ScriptureWord& word : _words) {
        if (contains(word.id)) {
            selected.append(word.text);
        }
    }
    return selected.join(u' ');
}

void highlightVerse(ScriptureSelectionController& controller, const QList<UsfmLine>& lines,
                    ScriptureWordId verseStart) {
    // An id such as 7000 gives verse key 7. Filtering the lines first leaves the ids unchanged,
    // because a verse's index counts only its own words.
    const int verseKey = verseKeyOfWord(verseStart);
    QList<UsfmLine> verseLines;
    std::ranges::copy_if(lines, std::back_inserter(verseLines),
                         [verseKey](const UsfmLine& line) { return line.verseKey == verseKey; });
    const QList<ScriptureWord> words = scriptureWords(verseLines);
    if (!words.isEmpty()) {
        controller.selectRange(words.first().id, words.last().id);
    }
}

} // namespace orvel
