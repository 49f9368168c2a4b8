#include "views/key_terms/shown_text.h"

#include "utils/text.h"

namespace orvel {

QString shownText(const QString& text, qsizetype length) {
    return cutWithEllipsis(trim(text), length);
}

QString shownWord(const QString& text) {
    // Cut first: a word of megabytes is made printable only as far as it shows.
    return trim(printableName(shownText(text, shownWordLength)));
}

} // namespace orvel
