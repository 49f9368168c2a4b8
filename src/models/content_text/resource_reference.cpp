/*
 * Picks the wanted values out of a tag's attribute text by pattern, and yields a span only when
 * `data-bnType` is exactly `resourceReference`. A missing or unreadable id or type leaves its own
 * field unset and does not lose the span.
 */
#include "models/content_text/resource_reference.h"

#include "utils/pattern.h"

namespace orvel {
namespace {

std::optional<QString> attributeValue(const QString& attributes, const Pattern& pattern) {
    if (const auto match = pattern.firstMatch(attributes)) {
        return match->captured(1);
    }
    return std::nullopt;
}

} // namespace

std::optional<ResourceReferenceSpan> parseResourceReferenceAttrs(const QString& attributes) {
    static const Pattern kind(uR"re(data-bnType="([^"]*)")re");
    static const Pattern id(uR"re(data-resourceId="([^"]*)")re");
    static const Pattern type(uR"re(data-resourceType="([^"]*)")re");
    if (attributeValue(attributes, kind) != u"resourceReference") {
        return std::nullopt;
    }
    ResourceReferenceSpan span{.resourceType =
                                   attributeValue(attributes, type).value_or(QString())};
    if (const auto text = attributeValue(attributes, id)) {
        // `toLongLong` ignores blanks around the digits, so " 42 " is refused by this pattern,
        // while a number too large for 64 bits is refused by `parsed`.
        static const Pattern wholeNumber(uR"(^[+-]?\d+$)");
        bool parsed = false;
        const qint64 value = text->toLongLong(&parsed);
        if (parsed && wholeNumber.hasMatch(*text)) {
            span.resourceId = value;
        }
    }
    return span;
}

} // namespace orvel
