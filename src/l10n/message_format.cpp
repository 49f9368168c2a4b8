/*
 * Expands a compiled message from left to right: literal text is copied, and each braced field is
 * cut off the front and replaced by an argument or by a plural form. A chosen form is formatted
 * recursively with the same arguments. Braces must balance and argument numbers must exist, as
 * nothing here checks them.
 */
#include "l10n/message_format.h"

namespace orvel {
namespace {

/// Removes the leading "{…}" from `rest` and returns what stood between its braces.
QStringView takeBraced(QStringView& rest) {
    // For "{0p{a}}b" the scan ends at 7, so "0p{a}" is returned and "b" remains.
    qsizetype end = 1;
    for (int depth = 1; depth > 0; ++end) {
        if (rest[end] == u'{') {
            ++depth;
        } else if (rest[end] == u'}') {
            --depth;
        }
    }
    const QStringView inside = rest.sliced(1, end - 2);
    rest = rest.sliced(end);
    return inside;
}

// The first matching form wins, so "z" must precede "s", and "p", which fits any count, must come
// last.
QStringView chooseForm(QStringView forms, qint64 count, PluralRule rule) {
    const bool singular = count == 1 || (count == 0 && rule == PluralRule::zeroAndOne);
    while (true) {
        const QChar kind = forms.front();
        forms = forms.sliced(1);
        const QStringView form = takeBraced(forms);
        if ((kind == u'z' && count == 0) || (kind == u's' && singular) || kind == u'p') {
            return form;
        }
    }
}

} // namespace

QString formatMessage(QStringView pattern, PluralRule rule,
                      std::span<const MessageArgument> arguments) {
    QString result;
    for (qsizetype brace = pattern.indexOf(u'{'); brace >= 0; brace = pattern.indexOf(u'{')) {
        result += pattern.first(brace);
        pattern = pattern.sliced(brace);
        const QStringView field = takeBraced(pattern);
        // The index is a single digit, so a pattern can address arguments 0 to 9.
        const MessageArgument& argument = arguments[static_cast<size_t>(field[0].digitValue())];
        const QStringView forms = field.sliced(1);
        result += forms.isEmpty()
                      ? argument.text
                      : formatMessage(chooseForm(forms, argument.count, rule), rule, arguments);
    }
    result += pattern;
    return result;
}

} // namespace orvel
