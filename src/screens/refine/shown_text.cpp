#include "screens/refine/shown_text.h"

#include "utils/text.h"

namespace orvel {

QString shownText(const QString& text) {
    constexpr QChar ellipsis{0x2026};
    return text.size() > longestShownText ? truncateText(text, longestShownText) + ellipsis : text;
}

} // namespace orvel
