#pragma once

#include "models/articles/dictionary_entry.h"
#include "models/content/content_type.h"

#include <functional>
#include <optional>

namespace orvel {

/// A link from an article to another, as the article's markup carries it: a span with
/// `data-bnType="resourceReference"`, the target's number in `data-resourceId` and its kind in
/// `data-resourceType`.
struct ResourceReferenceSpan {
    /// Absent when the id is missing or is not a whole number.
    std::optional<qint64> resourceId;
    /// Empty when missing.
    QString resourceType;

    bool operator==(const ResourceReferenceSpan&) const = default;
};

/// How a content view turns such a span into a link. A view without one, or a span that resolves
/// to nothing, shows the span's text as it is.
struct ResourceReferenceHandler {
    std::function<std::optional<DictionaryEntry>(const ResourceReferenceSpan&)> resolve;
    std::function<void(const DictionaryEntry&)> open;
};

inline constexpr QStringView translationWordsResourceType = u"QVTranslationWords";
inline constexpr QStringView dictionaryResourceType = u"VendralBibleDictionary";

/// The kind of reference that the articles of a reader follow; none for content without
/// articles.
[[nodiscard]] std::optional<QString> expectedResourceType(ContentType contentType);

/// Reads the attributes of one opening span tag, everything between its name and its ">". None
/// when the span is not a resource reference. Only values in double quotes count.
[[nodiscard]] std::optional<ResourceReferenceSpan>
parseResourceReferenceAttrs(const QString& attributes);

/// A reader's look-up of an article by an id, in one language or, when none is given, in any.
using ArticleLookup = std::function<std::optional<DictionaryEntry>(
    qint64 id, const std::optional<QString>& language)>;

/// The article of the same reader that a span of the current article points to: in the current
/// article's language first, by reference id and then by content id, and then in any language.
/// None for a link of another kind, a link to the current article, or an article without text.
[[nodiscard]] std::optional<DictionaryEntry> resolveArticleResourceReference(
    qint64 currentContentId, qint64 currentReferenceId,
    const std::optional<QString>& expectedResourceType, const QString& currentLanguage,
    const ArticleLookup& lookupByContentId, const ArticleLookup& lookupByReferenceId,
    const ResourceReferenceSpan& span);

} // namespace orvel
