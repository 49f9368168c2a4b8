/*
 * Cuts long texts to one shared limit, and takes the directional formatting out of verses after
 * the cut.
 */
#include "screens/refine/shown_text.h"

#include "utils/text.h"

namespace orvel {

QString shownText(const QString& text) {
    return cutWithEllipsis(text, longestShownText);
}

QString shownVerseText(const QString& text) {
    return withoutDirectionalFormatting(shownText(text));
}

} // namespace orvel
