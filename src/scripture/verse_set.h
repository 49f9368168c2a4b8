#pragma once

#include "scripture/index_reference.h"

namespace orvel {

/// The real verses of some ranges, each counted once. The gaps between chapters in a range of keys,
/// and verses that a chapter does not have, are not among them.
class VerseSet {
public:
    explicit VerseSet(QList<IndexRange> ranges);

    [[nodiscard]] int size() const;

    /// How many verses of this set lie in the range.
    [[nodiscard]] int countIn(IndexRange range) const;
    [[nodiscard]] int countIn(const VerseSet& other) const;

private:
    /// Sorted and disjoint.
    QList<IndexRange> _ranges;
};

} // namespace orvel
