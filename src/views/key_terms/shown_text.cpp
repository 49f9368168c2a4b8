/*
 * Keeps text of unknown size cheap to lay out, by trimming and cutting it through shared helpers.
 */
#include "views/key_terms/shown_text.h"

#include "models/term_marks/term_mark_edits.h"
#include "utils/text.h"

namespace orvel {

QString shownText(const QString& text, qsizetype length) {
    return cutWithEllipsis(trim(text), length);
}

QString shownWord(const QString& text) {
    return shownTermWord(text, shownWordLength);
}

} // namespace orvel
