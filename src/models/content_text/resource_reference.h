#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// A span of article HTML that refers to another article.
struct ResourceReferenceSpan {
    /// None when the attribute is missing or not a whole number.
    std::optional<qint64> resourceId;
    /// Empty when the attribute is missing.
    QString resourceType;

    bool operator==(const ResourceReferenceSpan&) const = default;
};

/// Reads the attributes of an opening span tag. None when the span is no reference to an
/// article. Only double-quoted values count.
[[nodiscard]] std::optional<ResourceReferenceSpan>
parseResourceReferenceAttrs(const QString& attributes);

} // namespace orvel
