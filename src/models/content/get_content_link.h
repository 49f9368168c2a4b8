#pragma once

#include "models/content/content_type.h"

#include <optional>

namespace orvel {

/// Where the Get Content page opens: on a book, whose rows it highlights, or scrolled to a kind of
/// content. Both are fixed for the life of the page.
struct GetContentLink {
    /// 1 to 66.
    std::optional<int> initialBook;
    /// Key terms, images, videos or the glossary; other kinds have no place to scroll to.
    std::optional<ContentType> initialCategory;

    bool operator==(const GetContentLink&) const = default;
};

/// The book that a passage's index reference opens the page on: its first book, else the first
/// two characters read as a book number.
[[nodiscard]] std::optional<int>
bookNumberFromGetContentDeepLink(const std::optional<QString>& indexReference);

} // namespace orvel
