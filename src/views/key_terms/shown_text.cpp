#include "views/key_terms/shown_text.h"

#include "utils/text.h"

#include <QTextBoundaryFinder>

namespace orvel {

QString shownText(const QString& text, qsizetype length) {
    const QString shown = trim(text);
    if (shown.size() <= length) {
        return shown;
    }
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, shown);
    letters.setPosition(length);
    if (!letters.isAtBoundary()) {
        letters.toPreviousBoundary();
    }
    return shown.first(letters.position()) + u'…';
}

} // namespace orvel
