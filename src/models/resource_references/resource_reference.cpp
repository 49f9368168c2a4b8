/*
 * Reads the attributes of a link span and finds the article it points to. Parsing is lenient: a
 * resource reference with a missing or malformed id is still returned, without an id.
 * `resolveArticleResourceReference` then turns such a span down, along with links of the wrong
 * type and links to the current article, and leaves the search itself to the two look-ups it is
 * given.
 */
#include "models/resource_references/resource_reference.h"

#include "utils/literals.h"
#include "utils/pattern.h"

namespace orvel {

namespace {

/// The first value of the attribute, in double quotes, possibly empty.
std::optional<QString> attributeValue(const Pattern& pattern, const QString& attributes) {
    const auto match = pattern.firstMatch(attributes);
    return match ? std::optional(match->captured(1)) : std::nullopt;
}

// The pattern comes first because `toLongLong` by itself would put up with surrounding spaces.
// `ok` then catches numbers with too many digits for 64 bits.
std::optional<qint64> wholeNumber(const QString& text) {
    static const Pattern number(uR"(^[+-]?\d+$)"_s);
    if (!number.hasMatch(text)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Expects text already in lower case; the two constants are lowered here to match it.
bool isArticleType(const QString& lowered) {
    return lowered == translationWordsResourceType.toString().toLower() ||
           lowered == dictionaryResourceType.toString().toLower();
}

} // namespace

std::optional<QString> expectedResourceType(ContentType contentType) {
    switch (contentType) {
    case ContentType::translationWords:
        return translationWordsResourceType.toString();
    case ContentType::dictionary:
        return dictionaryResourceType.toString();
    default:
        return std::nullopt;
    }
}

std::optional<ResourceReferenceSpan> parseResourceReferenceAttrs(const QString& attributes) {
    static const Pattern kind(uR"re(data-bnType="([^"]*)")re"_s);
    static const Pattern id(uR"re(data-resourceId="([^"]*)")re"_s);
    static const Pattern type(uR"re(data-resourceType="([^"]*)")re"_s);
    // A missing attribute is an empty optional, which differs from the expected text as well, so
    // one test covers both cases. The comparison is case-sensitive, unlike those of the resource
    // type.
    if (attributeValue(kind, attributes) != u"resourceReference"_s) {
        return std::nullopt;
    }
    const auto idText = attributeValue(id, attributes);
    return ResourceReferenceSpan{
        .resourceId = idText ? wholeNumber(*idText) : std::nullopt,
        .resourceType = attributeValue(type, attributes).value_or(QString()),
    };
}

std::optional<DictionaryEntry> resolveArticleResourceReference(
    qint64 currentContentId, qint64 currentReferenceId,
    const std::optional<QString>& expectedResourceType, const QString& currentLanguage,
    const ArticleLookup& lookupByContentId, const ArticleLookup& lookupByReferenceId,
    const ResourceReferenceSpan& span) {
    if (!span.resourceId || *span.resourceId <= 0) {
        return std::nullopt;
    }
    const qint64 id = *span.resourceId;
    // A span without a type skips both checks and is resolved by its id alone. A given type must
    // be one of the two article types and, where the reader expects one, that very type, whatever
    // its case.
    if (!span.resourceType.isEmpty()) {
        if (!isArticleType(span.resourceType.toLower())) {
            return std::nullopt;
        }
        if (expectedResourceType && !expectedResourceType->isEmpty() &&
            expectedResourceType->compare(span.resourceType, Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
    }
    // The id may be of either sort, so it is held against both ids of the current article before
    // any look-up.
    if (id == currentContentId || id == currentReferenceId) {
        return std::nullopt;
    }
    std::optional<DictionaryEntry> found;
    // An empty language is not passed on, since "any language" is asked for with `std::nullopt`. A
    // match by content id in the current language wins over one by reference id in another.
    if (!currentLanguage.isEmpty()) {
        found = lookupByReferenceId(id, currentLanguage);
        if (!found) {
            found = lookupByContentId(id, currentLanguage);
        }
    }
    if (!found) {
        found = lookupByReferenceId(id, std::nullopt);
    }
    if (!found) {
        found = lookupByContentId(id, std::nullopt);
    }
    // A look-up can lead back to the current article through a different id, so the result is
    // compared again. An article without content ends the search too: the remaining look-ups are
    // not tried in its place.
    if (!found || !found->hasContent() || found->contentId == currentContentId) {
        return std::nullopt;
    }
    return found;
}

} // namespace orvel
