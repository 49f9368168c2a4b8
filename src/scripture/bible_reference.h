#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// A place in the Bible as someone typed it: a chapter, perhaps with a verse.
struct BibleReference {
    int book = 0;
    int chapter = 0;
    std::optional<int> verse;

    /// The key of the verse, or of the chapter's first.
    [[nodiscard]] int verseKey() const;
    /// The same, padded to 8 digits.
    [[nodiscard]] QString indexReference() const;

    bool operator==(const BibleReference&) const = default;
};

/// Reads "John 3", "1 sam 3:10" or "Juan 3.16".
[[nodiscard]] std::optional<BibleReference> parseBibleReference(const QString& text);

} // namespace orvel
