#include "views/kit/theme/line_breaks.h"

#include <QLoggingCategory>

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcLineBreaks, "orvel.kit.text")

constexpr QChar zeroWidthSpace(0x200B);

/// Lao, Khmer and Myanmar: the scripts whose words the layout cannot find by itself.
bool needsDictionary(QChar c) {
    const char16_t unit = c.unicode();
    return (unit >= 0x0E80 && unit <= 0x0EFF) || (unit >= 0x1780 && unit <= 0x17FF) ||
           (unit >= 0x1000 && unit <= 0x109F) || (unit >= 0x19E0 && unit <= 0x19FF);
}

/// The line breaker is slow to make and not safe to share between threads: each thread keeps one.
icu::BreakIterator* lineBreaker() {
    thread_local const std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            qCWarning(lcLineBreaks) << "No line breaker:" << u_errorName(status);
            return std::unique_ptr<icu::BreakIterator>();
        }
        return made;
    }();
    return breaker.get();
}

} // namespace

QString withLineBreaks(const QString& text) {
    if (std::ranges::none_of(text, needsDictionary)) {
        return text;
    }
    icu::BreakIterator* breaker = lineBreaker();
    if (!breaker) {
        return text;
    }
    const icu::UnicodeString shared(false, reinterpret_cast<const UChar*>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    breaker->setText(shared);
    QString marked;
    marked.reserve(text.size() + text.size() / 4);
    qsizetype copied = 0;
    for (int32_t at = breaker->next(); at != icu::BreakIterator::DONE && at < text.size();
         at = breaker->next()) {
        // Only between two letters of such a script: elsewhere the layout's own rules hold.
        if (needsDictionary(text[at - 1]) && needsDictionary(text[at])) {
            marked += QStringView(text).sliced(copied, at - copied);
            marked += zeroWidthSpace;
            copied = at;
        }
    }
    // The breaker reads the text in place, which it must not outlive.
    breaker->setText(icu::UnicodeString());
    marked += QStringView(text).sliced(copied);
    return marked;
}

} // namespace orvel
