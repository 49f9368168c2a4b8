#pragma once

#include <QStringList>

namespace orvel {

/// A line in the list of the passages in which a term occurs.
struct OccurrenceOutlineItem {
    int book = 0;
    /// Empty for the book's heading.
    QString reference{};

    [[nodiscard]] bool isBookHeading() const { return reference.isEmpty(); }

    bool operator==(const OccurrenceOutlineItem&) const = default;
};

inline constexpr qsizetype occurrencePreviewCount = 8;

/// The references under their books, in the order of the Bible. Those without a book are left out.
[[nodiscard]] QList<OccurrenceOutlineItem> occurrenceOutline(const QStringList& references);
/// The first few references, with their headings.
[[nodiscard]] QList<OccurrenceOutlineItem>
occurrencePreview(const QList<OccurrenceOutlineItem>& outline);

} // namespace orvel
