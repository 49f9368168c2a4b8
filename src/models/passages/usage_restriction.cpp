/*
 * Recognises content restricted to the app and limits how much of it one copy may take.
 */
#include "models/passages/usage_restriction.h"

#include "utils/text.h"

namespace orvel {
namespace {

constexpr qsizetype maxCopyLength = 240;

} // namespace

bool isAppOnlyUsage(QStringView restriction) {
    return trim(restriction) == u"appOnly";
}

QString capAppOnlyCopySpan(QStringView text) {
    QString span = trim(text);
    if (span.size() <= maxCopyLength) {
        return span;
    }
    span = truncateText(span, maxCopyLength);
    // A last space before unit 120 would cost over half the span, so the cut then stays inside the
    // word.
    if (const qsizetype space = span.lastIndexOf(u' '); space >= maxCopyLength / 2) {
        span.truncate(space);
    }
    return trimEnd(span);
}

} // namespace orvel
