#include "views/key_terms/shown_text.h"

#include "utils/text.h"

namespace orvel {

QString shownText(const QString& text, qsizetype length) {
    return cutWithEllipsis(trim(text), length);
}

} // namespace orvel
